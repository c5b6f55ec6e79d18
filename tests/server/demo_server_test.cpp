/*
 * Tests the demo server over real loopback connections, first inside the test process and then as
 * a separate executable. In the first group the server and its clients share one thread, so
 * nothing moves unless waitFor runs the event loop; a blocking wait would stall both sides.
 * Requests and replies are cp1251 text closed by an end marker. Most replies are compared byte for
 * byte with what the same RecipeService gives when asked directly, so these tests cover framing,
 * ordering and the separation of clients rather than the recipes.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

#include "base/cp1251.h"
#include "base/protocol.h"
#include "demo_server.h"
#include "support/sample_server.h"
#include "support/test_paths.h"

namespace kormilus::server {
namespace {

// The marker as raw bytes on the wire, three of them; the chopped(3) further down relies on that
// length.
const QByteArray kMarker("<\xA5>", 3);

// Runs the event loop (the server lives on this thread too) until `done`.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    // The condition is asked before the clock, so one that came true during the last pass still
    // counts. A condition that is never true makes this a short pause that keeps the event loop
    // running.
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QByteArray wire(const QString& text) { return base::encodeCp1251(text) + kMarker; }

// A client of the protocol over a real loopback connection.
class Client {
public:
    explicit Client(quint16 port) {
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() {
        return waitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QByteArray& bytes) {
        // What flush cannot hand to the system at once stays in the socket's buffer and goes out
        // while waitFor runs the loop.
        m_socket.write(bytes);
        m_socket.flush();
    }
    void pump() { m_received += m_socket.readAll(); }
    // Waits until `count` whole replies are in and returns them, markers included.
    QByteArray replies(int count) {
        // A timeout is not reported here: the caller gets whatever has arrived and its comparison
        // fails. Bytes beyond the requested count are returned too, so a surplus reply shows up as
        // a mismatch. With a count of 0 it reads once and returns without waiting.
        waitFor([&] {
            pump();
            return m_received.count(kMarker) >= count;
        });
        return std::exchange(m_received, {});
    }
    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

class DemoServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecipeDataResult loaded =
            loadRecipeFile(testing::sourcePath(QStringLiteral("server/data/recipes.txt")));
        ASSERT_TRUE(loaded.data) << loaded.error.toStdString();
        addSyntheticBase(*loaded.data, 200);
        m_service = std::make_unique<RecipeService>(std::move(*loaded.data));
        m_server = std::make_unique<DemoServer>(*m_service,
                                                [this](const QString& line) { m_log << line; });
        // Port 0 lets the system pick a free one, so parallel runs do not collide; the number is
        // read back below.
        ASSERT_TRUE(m_server->listen(QHostAddress::LocalHost, 0));
        m_port = m_server->serverPort();
    }

    QByteArray expected(const QString& request) const {
        // The service's reply already carries the end marker. A request that gets no reply yields
        // an empty array.
        return m_service->handle(request).reply.value_or(QByteArray());
    }

    // Declared before m_server, which is built on it, so that it is destroyed after it.
    std::unique_ptr<RecipeService> m_service;
    std::unique_ptr<DemoServer> m_server;
    QStringList m_log;
    quint16 m_port = 0;
};

TEST_F(DemoServerTest, AnswersEachRequestAndStaysSilentOnMessages) {
    Client client(m_port);
    ASSERT_TRUE(client.connected());
    const QStringList requests = {
        "$GetDishTables",
        "$GetDishes=Первые блюда",
        "$GetDishes=Напитки",
        "$GetHSDishes=Салаты и закуски<Str>Салат «Оливье»",
        "$GetHSDishes=Салаты и закуски<Str>Салат «Цезарь»",
        "$Get_Man_Norm",
        "$Get_Girl_Norm",
    };
    for (const QString& request : requests) {
        SCOPED_TRACE(request.toStdString());
        client.send(wire(request));
        EXPECT_EQ(client.replies(1), expected(request));
    }
    // Pins one reply to literal text, since the loop above only shows that server and service
    // agree with each other.
    EXPECT_EQ(expected("$GetHSDishes=Салаты и закуски<Str>Салат «Оливье»"),
              wire("$HSDishes=6,8<Sc>18,9<Sc>9,7<Sc>2,3<Str>Салат «Оливье»<Sc>150"));

    // A message and an unknown command get no reply: the next bytes that
    // arrive are the answer to the request after them.
    client.send(wire("$Mess=Добрый день") + wire("$GETDISHTABLES") + wire("$GetDishes=Напитки"));
    EXPECT_EQ(client.replies(1), wire("$Dishes=$NO_DISHES"));
    EXPECT_TRUE(m_log.contains(QStringLiteral("[1] Сообщение администратору: Добрый день")))
        << m_log.join(u'\n').toStdString();
    EXPECT_TRUE(
        m_log.contains(QStringLiteral("[1] Неизвестная команда (без ответа): $GETDISHTABLES")));
}

TEST_F(DemoServerTest, TwoRequestsInOneSegmentAndOneSplitByteByByte) {
    Client client(m_port);
    ASSERT_TRUE(client.connected());
    client.send(wire("$Get_Man_Norm") + wire("$GetDishTables"));
    EXPECT_EQ(client.replies(2), expected("$Get_Man_Norm") + expected("$GetDishTables"));

    const QByteArray request = wire("$GetDishes=Вторые блюда");
    for (qsizetype i = 0; i < request.size(); ++i) {
        client.send(request.mid(i, 1));
        // Gives the server time to see this byte on its own before the next one is sent.
        waitFor([] { return false; }, 1);
        client.pump();
        // Skipped after the last byte, because replies(0) empties the buffer and would take away
        // the answer that replies(1) is to return.
        if (i + 1 < request.size()) {
            ASSERT_EQ(client.replies(0), QByteArray()) << "answered before the marker was whole";
        }
    }
    EXPECT_EQ(client.replies(1), expected("$GetDishes=Вторые блюда"));
}

TEST_F(DemoServerTest, ServesManyClientsAtOnce) {
    constexpr int kClients = 64;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<Client>(m_port));
    }
    for (auto& client : clients) {
        ASSERT_TRUE(client->connected());
    }
    ASSERT_TRUE(waitFor([&] { return m_server->clientCount() == kClients; }));

    // Every client asks for its own dish, each request in two halves, the
    // halves of all clients interleaved.
    std::vector<QByteArray> requests;
    for (int i = 0; i < kClients; ++i) {
        requests.push_back(
            wire(QStringLiteral("$GetHSDishes=Синтетическая база<Str>Синтетическое блюдо №%1")
                     .arg(i + 1)));
        // The first 20 bytes are the command's 13 and seven letters of the base name, the same for
        // every client. The dish number and the marker come in the second half, so halves joined
        // across clients would give wrong answers.
        clients[i]->send(requests[i].left(20));
    }
    // The second halves go out in reverse order, so requests are completed in a different order
    // than they were begun.
    for (int i = kClients - 1; i >= 0; --i) {
        clients[i]->send(requests[i].mid(20));
    }
    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        const QByteArray reply = clients[i]->replies(1);
        // Cutting off the three marker bytes and decoding gives back the command text that the
        // service takes.
        EXPECT_EQ(reply, expected(base::decodeCp1251(requests[i].chopped(3))));
        // The <Sc> after the number keeps №1 from matching №10.
        EXPECT_TRUE(base::decodeCp1251(reply).contains(
            QStringLiteral("<Str>Синтетическое блюдо №%1<Sc>").arg(i + 1)));
    }

    // Destroying the sockets closes the connections; the server notices only when the loop runs
    // again, hence the wait.
    clients.clear();
    EXPECT_TRUE(waitFor([&] { return m_server->clientCount() == 0; }));
    EXPECT_EQ(m_log.filter(QStringLiteral("отключился")).size(), kClients);
}

TEST_F(DemoServerTest, ClientSendingMegabytesWithoutMarkerIsDropped) {
    Client flooder(m_port);
    Client other(m_port);
    ASSERT_TRUE(flooder.connected());
    ASSERT_TRUE(other.connected());
    // One byte over the limit, with no marker anywhere in it.
    flooder.send(QByteArray(MessageFramer::kDefaultLimit + 1, 'x'));
    EXPECT_TRUE(
        waitFor([&] { return flooder.socket().state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(m_log.filter(QStringLiteral("без маркера конца")).size(), 1);

    // The client connected alongside must still be served after the other one is dropped.
    other.send(wire("$GetDishTables"));
    EXPECT_EQ(other.replies(1), expected("$GetDishTables"));
}

// The executable itself: options, the data file found next to it, the line
// that names the port, and the synthetic base.
TEST(DemoServerBinaryTest, ListensOnAFreePortAndServesTheSyntheticBase) {
    testing::SampleServer server({"--synthetic", "500"});
    ASSERT_FALSE(server.port().isEmpty())
        << server.errorString().toStdString() << server.log().toStdString();
    EXPECT_TRUE(server.log().contains(QStringLiteral("kormilus-demo-data.txt (баз: 5, блюд: ")));

    Client client(quint16(server.port().toUInt()));
    ASSERT_TRUE(client.connected());
    client.send(wire("$GetDishTables") + wire("$GetDishes=Синтетическая база") +
                wire("$Mess=проверка связи"));
    const QString replies = base::decodeCp1251(client.replies(2));
    const QStringList parts = replies.split(base::EndMarker);
    // Two replies, each ending in the marker, split into three parts, the last of them empty.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].endsWith(QStringLiteral("<EB>Синтетическая база<TB>5")));
    ASSERT_TRUE(parts[1].startsWith(QStringLiteral("$Dishes=")));
    // The separator stands only between dishes, so 500 pieces mean 500 dishes; the "$Dishes="
    // prefix stays part of the first piece.
    EXPECT_EQ(parts[1].split(QStringLiteral("<BL>")).size(), 500);
    // A message gets no reply, so its arrival can be seen only in the log of the other process,
    // which may lag behind the replies.
    EXPECT_TRUE(server.waitForLog([](const QString& log) {
        return log.contains(QStringLiteral("Сообщение администратору: проверка связи\n"));
    })) << server.log().toStdString();
}

TEST(DemoServerBinaryTest, RefusesBadOptions) {
    const QString program = testing::programPath(QStringLiteral("kormilus-demo-server"));
    struct Case {
        QStringList arguments;
        int exitCode;
        QString says;  // on stdout or stderr
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, "--synthetic <N>"},
        {{"--listen", "127.0.0.1"}, 1, "Неверный адрес --listen"},
        {{"--listen", "127.0.0.1:70000"}, 1, "Неверный адрес --listen"},
        {{"--synthetic", "0"}, 1, "Неверное число блюд --synthetic"},
        {{"--data", "/nonexistent/recipes.txt"}, 1, "не удалось открыть"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess process;
        process.start(program, c.arguments);
        // Each of these runs must end by itself. A server that accepted the options would keep
        // listening, and the wait would fail after ten seconds.
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QString said =
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
    }
}

}  // namespace
}  // namespace kormilus::server
