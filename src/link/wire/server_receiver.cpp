#include "link/wire/server_receiver.h"

#include "link/base/cp1251.h"
#include "link/wire/reply_routing.h"

namespace kormilus::link {

void ProcessServerCommand(const ReplyServices& services, QString message) {
    RoutedReply reply = RouteServerReply(std::move(message));
    switch (reply.kind) {
        case ReplyKind::Message:
            services.boxes.message(reply.payload, BoxIcon::Information, BoxButtons::Ok,
                                   kApplicationTitle);
            break;
        case ReplyKind::Bases:
            services.target.form_Bases_Bl(reply.payload);
            break;
        case ReplyKind::Composition:
            // The line comes first, even when the record is empty.
            services.log.AddToLog(QStringLiteral("Получили ХС рецептуры... "));
            services.target.receiveComposition(reply.payload);
            break;
        case ReplyKind::Dishes:
            services.target.Fill_Dishes(reply.payload);
            break;
        case ReplyKind::NoNormsDatabase:
            services.boxes.message(
                QStringLiteral("На сервере нет базы физиологических норм! \r"
                               "Обновите программу, чтобы использовать эту функцию."),
                BoxIcon::None, BoxButtons::Ok, kApplicationTitle);
            break;
        case ReplyKind::ManNorms:
        case ReplyKind::GirlNorms:
            // Which sex the table belongs to is not kept: the calorie window goes by
            // its own check boxes.
            services.target.receiveNorms(reply.payload);
            break;
        case ReplyKind::Unknown:
            services.log.AddToLog(QStringLiteral("Неизвестная команда сервера: ") + reply.payload);
            break;
    }
}

ServerReceiver::ServerReceiver(Socket& socket, const ReplyServices& services,
                               qsizetype maxPendingBytes)
    : m_socket(socket), m_services(services), m_buffer(maxPendingBytes) {}

void ServerReceiver::wC_DataArrival(qint64 /*bytesTotal*/) { receive(m_socket.GetData()); }

void ServerReceiver::receive(QByteArrayView data) {
    m_buffer.append(data);
    QByteArrayView bytes;
    for (;;) {
        switch (m_buffer.takeFrame(bytes)) {
            case ReceiveBuffer::Frame::Incomplete:
                return;
            case ReceiveBuffer::Frame::Overlong:
                m_services.log.AddToLog(kOverlongDroppedLine);
                break;
            case ReceiveBuffer::Frame::Message:
                // Decoded before the dispatch: a nested arrival may move the buffer.
                ProcessServerCommand(m_services, decodeCp1251(bytes));
                break;
        }
    }
}

}  // namespace kormilus::link
