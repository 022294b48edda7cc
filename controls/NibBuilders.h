#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Nibs as code: a nib name maps to a builder that makes the nib's top-level objects, handing them
// the owner to connect to (no top-level object is a child of another). Loading keeps the first top-level
// object of the wanted class (or a subclass) and deletes the others. Register builders at start-up; main
// thread only.
namespace NibBuilders {

using Objects = std::vector<std::unique_ptr<QObject>>;
using Builder = std::function<Objects(QObject* owner)>;

// Replaces an earlier builder of the same name.
void registerBuilder(const QString& nibName, Builder builder);

// None for an empty or unknown name, or when the nib holds no such object.
std::unique_ptr<QObject> loadWithNibNamed(const QString& nibName, QObject* owner, const QMetaObject& type);

template <typename T> std::unique_ptr<T> loadWithNibNamed(const QString& nibName, QObject* owner) {
    return std::unique_ptr<T>(
        static_cast<T*>(loadWithNibNamed(nibName, owner, T::staticMetaObject).release()));
}
// The nib named after the class, with no owner (views and their controllers alike).
template <typename T> std::unique_ptr<T> loadFromNib() {
    return loadWithNibNamed<T>(QString::fromLatin1(T::staticMetaObject.className()), nullptr);
}

} // namespace NibBuilders
