/*
 * Keeps a table from nib name to builder and, on loading, runs the builder and hands back the
 * first object of the wanted class.
 */
#include "controls/NibBuilders.h"

#include <QHash>

namespace NibBuilders {

namespace {

QHash<QString, Builder>& builders() {
    static QHash<QString, Builder> table;
    return table;
}

} // namespace

void registerBuilder(const QString& nibName, Builder builder) {
    builders().insert(nibName, std::move(builder));
}

std::unique_ptr<QObject> loadWithNibNamed(const QString& nibName, QObject* owner, const QMetaObject& type) {
    const auto builder = builders().constFind(nibName);
    if (nibName.isEmpty() || builder == builders().cend()) return nullptr;
    // The builder's result lives until the loop is left, so the objects not moved out are deleted
    // on return.
    for (std::unique_ptr<QObject>& object : (*builder)(owner))
        if (object && object->metaObject()->inherits(&type)) return std::move(object);
    return nullptr;
}

} // namespace NibBuilders
