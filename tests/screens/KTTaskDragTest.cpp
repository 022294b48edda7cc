/*
 * Checks the drag payload in both directions: a task id is written as a property list array under
 * a custom format, and reading gives back ids only from data of exactly that shape.
 */
#include "screens/KTTaskDrag.h"

#include "platform/foundation/PropertyList.h"

#include <QMimeData>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(KTTaskDragTest, CarriesOneIdAsAPropertyListArray) {
    const std::unique_ptr<QMimeData> data(KTTaskDrag::mimeDataForTask("task-1"));
    ASSERT_TRUE(data->hasFormat(QStringLiteral("application/x-trellune-task-ids")));
    const QByteArray bytes = data->data(QStringLiteral("application/x-trellune-task-ids"));
    const auto parsed = PropertyList::parse(std::string_view(bytes.constData(), bytes.size()));
    ASSERT_TRUE(parsed.value && parsed.value->isArray());
    EXPECT_EQ(KTTaskDrag::taskIds(*data), std::optional(std::vector<std::string>{"task-1"}));
}

TEST(KTTaskDragTest, OtherPayloadsCarryNoIds) {
    QMimeData text;
    // The text equals a valid id, but it is stored under the plain text format, which is not read.
    text.setText(QStringLiteral("task-1"));
    EXPECT_EQ(KTTaskDrag::taskIds(text), std::nullopt);

    const auto encode = [](const Value& value) {
        return QByteArray::fromStdString(PropertyList::encodeBinary(value).bytes);
    };
    // Three ways to fail: bytes that do not parse, a string where an array is expected, and an
    // array with a number in it. The last gives no ids at all, not just "a".
    for (const QByteArray& bytes : {QByteArray("not a plist"), encode(Value("task-1")),
                                    encode(Value(Value::Array{Value("a"), Value(3)}))}) {
        QMimeData data;
        data.setData(QStringLiteral("application/x-trellune-task-ids"), bytes);
        EXPECT_EQ(KTTaskDrag::taskIds(data), std::nullopt);
    }
}

} // namespace
