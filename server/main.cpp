// kormilus-demo-server: a sample recipe server that speaks the client's
// protocol, for the demo, the integration tests and anyone who wants to try
// the client without the product's server.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <cstdio>

#include "demo_server.h"
#include "recipe_data.h"
#include "recipe_service.h"

namespace {

using namespace kormilus::server;

constexpr int kMaxSynthetic = 1'000'000;
const QString kDataFileName = QStringLiteral("kormilus-demo-data.txt");

// One line per event on stdout, flushed at once so that a log redirected to a
// file is complete at every moment.
void logLine(const QString& line) {
    const QByteArray text =
        (QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fflush(stdout);
}

[[noreturn]] void quit(const QString& message) {
    std::fputs((message + u'\n').toUtf8().constData(), stderr);
    std::exit(1);
}

// "HOST:PORT", the host an IP address (IPv6 in brackets) or "localhost".
bool parseListen(const QString& text, QHostAddress& address, quint16& port) {
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) {
        return false;
    }
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        host = host.mid(1, host.size() - 2);
    }
    bool ok = false;
    const uint value = text.mid(colon + 1).toUInt(&ok);
    if (!ok || value > 65535) {
        return false;
    }
    port = quint16(value);
    if (host == QStringLiteral("localhost")) {
        address = QHostAddress(QHostAddress::LocalHost);
        return true;
    }
    return address.setAddress(host);
}

// The data file installed next to the binary, else the one in the source tree.
QString defaultDataFile() {
    const QString installed = QCoreApplication::applicationDirPath() + u'/' + kDataFileName;
    if (QFileInfo::exists(installed)) {
        return installed;
    }
    return QStringLiteral(KORMILUS_DEMO_SOURCE_DATA);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kormilus-demo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORMILUS_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Демонстрационный сервер рецептур: отвечает на запросы клиента Кормилус "
                       "(базы рецептур, блюда, состав блюд, физиологические нормы) и пишет каждый "
                       "запрос в журнал на стандартный вывод."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Адрес и порт, на которых ждать клиентов (по умолчанию 127.0.0.1:400; "
                       "порт 0 — любой свободный, он будет напечатан)."),
        QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:400"));
    const QCommandLineOption dataOption(
        QStringLiteral("data"),
        QStringLiteral("Файл данных (по умолчанию %1 рядом с программой).").arg(kDataFileName),
        QStringLiteral("FILE"));
    const QCommandLineOption syntheticOption(
        QStringLiteral("synthetic"),
        QStringLiteral("Добавить базу «%1» из N придуманных блюд (1..%2) для нагрузочных тестов.")
            .arg(kSyntheticBaseName)
            .arg(kMaxSynthetic),
        QStringLiteral("N"));
    parser.addOptions({listenOption, dataOption, syntheticOption});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        quit(QStringLiteral("Лишние аргументы: %1\n%2")
                 .arg(parser.positionalArguments().join(u' '), parser.helpText()));
    }

    QHostAddress address;
    quint16 port = 0;
    if (!parseListen(parser.value(listenOption), address, port)) {
        quit(
            QStringLiteral("Неверный адрес --listen «%1»: нужно HOST:PORT, например 127.0.0.1:400.")
                .arg(parser.value(listenOption)));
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
        if (!ok || count < 1 || count > kMaxSynthetic) {
            quit(QStringLiteral("Неверное число блюд --synthetic «%1»: нужно от 1 до %2.")
                     .arg(parser.value(syntheticOption))
                     .arg(kMaxSynthetic));
        }
        if (const QString error = addSyntheticBase(*loaded.data, count); !error.isEmpty()) {
            quit(error);
        }
    }

    std::size_t dishes = 0;
    for (const RecipeBase& base : loaded.data->bases) {
        dishes += base.dishes.size();
    }
    logLine(QStringLiteral("Данные: %1 (баз: %2, блюд: %3)")
                .arg(QFileInfo(dataFile).absoluteFilePath())
                .arg(loaded.data->bases.size())
                .arg(dishes));

    const RecipeService service(std::move(*loaded.data));
    DemoServer server(service, logLine);
    if (!server.listen(address, port)) {
        quit(QStringLiteral("Не удалось слушать %1: %2")
                 .arg(parser.value(listenOption), server.errorString()));
    }
    const QString host = server.serverAddress().protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + server.serverAddress().toString() + u']'
                             : server.serverAddress().toString();
    logLine(QStringLiteral("Слушаю %1:%2").arg(host).arg(server.serverPort()));
    return app.exec();
}
