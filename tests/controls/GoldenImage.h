#pragma once

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

// Compares a drawing with the committed golden tests/controls/golden/<name>.png. A missing or
// different golden fails and leaves <name>.actual.png and <name>.diff.png (differing pixels in
// red) in the build folder's golden-output/. Tests never write goldens: look at the actual image,
// then copy it over with tests/controls/update-goldens.
::testing::AssertionResult matchesGolden(const QImage& actual, const QString& name);
