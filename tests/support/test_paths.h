#pragma once

#include <QString>

namespace kormilus::testing {

// Where the tests find what they need. The paths are compiled in, so a test
// binary run by hand finds the same as under CTest.

// A file of the source tree, e.g. sourcePath("server/data/recipes.txt").
QString sourcePath(const QString& relative);
// A program built beside the tests, e.g. programPath("kormilus-demo-server").
QString programPath(const QString& name);
// The folder of the build tree where tests leave files for a person to look
// at (rendered pages); created on the first call.
QString artifactDir();

}  // namespace kormilus::testing
