// kormilus-demo-server: a sample recipe server that speaks the client's
// protocol, for the demo, the integration tests and anyone who wants to try
// the client without the product's server.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <cstdio>

#include "base/russian_translation.h"
#include "demo_server.h"
#include "listen_address.h"
#include "recipe_data.h"
#include "recipe_service.h"

namespace {

using namespace kormilus::server;

// Upper bound for --synthetic. The static_assert in realisticDishName repeats the figure as
// 1'000'000, so raise both together; below that bound realistic names do not run out of
// combinations.
constexpr int kMaxSynthetic = 1'000'000;
const QString kDataFileName = QStringLiteral("kormilus-demo-data.txt");

// One line per event on stdout, flushed at once so that a log redirected to a
// file is complete at every moment.
void logLine(const QString& line) {
    // Converted to UTF-8 first, so the length passed to fwrite counts bytes: a Cyrillic letter is
    // one QChar but two bytes.
    const QByteArray text =
        (QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fflush(stdout);
}

// For failures at startup. The message goes to stderr, which keeps it out of the log on stdout.
// std::exit does not unwind main, so the destructors of its local objects do not run.
[[noreturn]] void quit(const QString& message) {
    std::fputs((message + u'\n').toUtf8().constData(), stderr);
    std::exit(1);
}

// The data file next to the binary (the build tree), else in the installed data
// folder beside the binary's, else the one in the source tree.
QString defaultDataFile() {
    // applicationDirPath() needs a live QCoreApplication, so this function may be called only
    // after main has built one.
    const QString folder = QCoreApplication::applicationDirPath() + u'/';
    for (const QString& candidate :
         {folder + kDataFileName, folder + QStringLiteral(KORMILUS_DEMO_INSTALLED_DATA)}) {
        if (QFileInfo::exists(candidate)) {
            // The installed path is appended to the binary's folder and may climb out of it with
            // ".."; the canonical form gives --help and the log a plain path.
            return QFileInfo(candidate).canonicalFilePath();
        }
    }
    // Returned without checking that it exists; if it does not, loadRecipeFile fails to open it
    // and main quits with that error.
    return QStringLiteral(KORMILUS_DEMO_SOURCE_DATA);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kormilus-demo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORMILUS_VERSION));
    kormilus::base::installRussianTranslation(app);  // Qt's own lines of --help

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Демонстрационный сервер рецептур: отвечает на запросы клиента Кормилус "
                       "(базы рецептур, блюда, состав блюд, физиологические нормы) и пишет каждый "
                       "запрос в журнал на стандартный вывод."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Адрес и порт, на которых ждать клиентов (по умолчанию %1; порт 0 — "
                       "любой свободный, он будет напечатан). Порты меньше 1024 открывает только "
                       "администратор; обычному пользователю подойдёт --listen %2.")
            .arg(kDefaultListen, kUserListen),
        QStringLiteral("ХОСТ:ПОРТ"), kDefaultListen);
    // The default path is worked out here even when --data is given, because the help text shows
    // it.
    const QCommandLineOption dataOption(
        QStringLiteral("data"),
        QStringLiteral("Файл данных (по умолчанию демонстрационные данные, установленные вместе "
                       "с программой: %1).")
            .arg(defaultDataFile()),
        QStringLiteral("ФАЙЛ"));
    const QCommandLineOption syntheticOption(
        QStringLiteral("synthetic"),
        QStringLiteral("Добавить базу «%1» из N придуманных блюд (1..%2) для нагрузочных тестов.")
            .arg(kSyntheticBaseName)
            .arg(kMaxSynthetic),
        QStringLiteral("N"));
    const QCommandLineOption realisticOption(
        QStringLiteral("realistic-names"),
        QStringLiteral("Назвать блюда --synthetic как настоящие («Каша гречневая с грибами») "
                       "вместо «Синтетическое блюдо №N»."));
    parser.addOptions({listenOption, dataOption, syntheticOption, realisticOption});
    // process() ends the program itself for --help, --version and unknown options, so the code
    // below sees options that parsed.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        quit(QStringLiteral("Лишние аргументы: %1\n%2")
                 .arg(parser.positionalArguments().join(u' '), parser.helpText()));
    }

    QHostAddress address;
    quint16 port = 0;
    if (!parseListen(parser.value(listenOption), address, port)) {
        quit(QStringLiteral("Неверный адрес --listen «%1»: нужно ХОСТ:ПОРТ, например %2.")
                 .arg(parser.value(listenOption), kUserListen));
    }

    const QString dataFile =
        parser.isSet(dataOption) ? parser.value(dataOption) : defaultDataFile();
    RecipeDataResult loaded = loadRecipeFile(dataFile);
    if (!loaded.data) {
        quit(QStringLiteral("Файл данных %1: %2").arg(dataFile, loaded.error));
    }
    if (parser.isSet(syntheticOption)) {
        bool ok = false;
        const int count = parser.value(syntheticOption).toInt(&ok);
        // `ok` is false for text that is no integer or does not fit an int, such as "10k"; zero
        // and negative counts fail the second test.
        if (!ok || count < 1 || count > kMaxSynthetic) {
            quit(QStringLiteral("Неверное число блюд --synthetic «%1»: нужно от 1 до %2.")
                     .arg(parser.value(syntheticOption))
                     .arg(kMaxSynthetic));
        }
        // --realistic-names is read only inside this branch, so without --synthetic it has no
        // effect.
        const SyntheticNames names =
            parser.isSet(realisticOption) ? SyntheticNames::Realistic : SyntheticNames::Numbered;
        // The base must be added before the service is built, since RecipeService indexes its
        // bases and encodes their replies once, in its constructor.
        if (const QString error = addSyntheticBase(*loaded.data, count, names); !error.isEmpty()) {
            quit(error);
        }
    }

    // Counted and logged before the data is moved into the service; after the move `loaded.data`
    // no longer holds the bases.
    std::size_t dishes = 0;
    for (const RecipeBase& base : loaded.data->bases) {
        dishes += base.dishes.size();
    }
    logLine(QStringLiteral("Данные: %1 (баз: %2, блюд: %3)")
                .arg(QFileInfo(dataFile).absoluteFilePath())
                .arg(loaded.data->bases.size())
                .arg(dishes));

    // Declared before the server, so it is destroyed after it.
    const RecipeService service(std::move(*loaded.data));
    DemoServer server(service, logLine);
    if (!server.listen(address, port)) {
        // Reduces Qt's socket error to the cases that listenFailureMessage words differently; the
        // rest keep Qt's own text through errorString().
        const ListenFailure failure =
            server.error() == QAbstractSocket::SocketAccessError   ? ListenFailure::AccessDenied
            : server.error() == QAbstractSocket::AddressInUseError ? ListenFailure::AddressInUse
                                                                   : ListenFailure::Other;
        quit(listenFailureMessage(parser.value(listenOption), port, failure, server.errorString()));
    }
    // An IPv6 address has colons of its own, so brackets set the port apart: [::1]:8080.
    const QString host = server.serverAddress().protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + server.serverAddress().toString() + u']'
                             : server.serverAddress().toString();
    // Prints the port actually bound, not the one asked for: with port 0 the system picks it, and
    // this line is where a user or a test learns it.
    logLine(QStringLiteral("Слушаю %1:%2").arg(host).arg(server.serverPort()));
    return app.exec();
}
