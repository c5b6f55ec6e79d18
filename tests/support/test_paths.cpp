/*
 * Resolves names against folders compiled in as macros; QDir::filePath returns an absolute name
 * unchanged, and the artifact folder is created with its missing parents.
 */
#include "support/test_paths.h"

#include <QDir>

namespace kormilus::testing {

QString sourcePath(const QString& relative) {
    return QDir(QStringLiteral(KORMILUS_TEST_SOURCE_DIR)).filePath(relative);
}

QString programPath(const QString& name) {
    return QDir(QStringLiteral(KORMILUS_TEST_PROGRAM_DIR)).filePath(name);
}

QString artifactDir() {
    const QString dir = QStringLiteral(KORMILUS_TEST_ARTIFACT_DIR);
    QDir().mkpath(dir);
    return dir;
}

}  // namespace kormilus::testing
