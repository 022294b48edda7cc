/*
 * Packs a task id into drag data and reads such data back, using one MIME type and one property
 * list layout for both directions.
 */
#include "screens/KTTaskDrag.h"

#include "platform/foundation/PropertyList.h"

#include <QMimeData>

namespace KTTaskDrag {

QMimeData* mimeDataForTask(const std::string& taskId) {
    // Created without an owner, so the caller takes it over.
    auto* data = new QMimeData;
    const auto encoded = PropertyList::encodeBinary(Value(Value::Array{Value(taskId)}));
    data->setData(QString::fromLatin1(kMimeType), QByteArray::fromStdString(encoded.bytes));
    return data;
}

std::optional<std::vector<std::string>> taskIds(const QMimeData& data) {
    const QString type = QString::fromLatin1(kMimeType);
    if (!data.hasFormat(type)) return std::nullopt;
    const QByteArray bytes = data.data(type);
    const auto parsed = PropertyList::parse(std::string_view(bytes.constData(), bytes.size()));
    if (!parsed.value || !parsed.value->isArray()) return std::nullopt;
    std::vector<std::string> ids;
    for (const Value& id : parsed.value->array()) {
        // One element that is not text rejects the whole payload; an empty array is accepted and
        // gives an empty list, not nullopt.
        if (!id.isText()) return std::nullopt;
        ids.push_back(id.text());
    }
    return ids;
}

} // namespace KTTaskDrag
