# Precompiled headers. Without a compiler cache, every unit of a clean build parses the same
# standard library, Qt and GoogleTest headers again: most of the Debug test build's time on a
# small machine. Each group below is compiled once, by the first target named, and the others
# reuse it. A target may reuse another's only when it defines every macro the owner was built
# with (GCC refuses the header otherwise, and -Winvalid-pch says so).
#
# Builds through a compiler launcher keep compiling every header: ccache does not cache a compile
# that reads a precompiled header unless its sloppiness is set for it, so the shared cache would
# stop working, and the cache already makes those builds fast.

set(KELVARA_PCH_CORE
  <algorithm> <array> <cstdint> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QObject>
  <QRegularExpression> <QSet> <QString> <QStringList> <QVector>)
set(KELVARA_PCH_WIDGETS ${KELVARA_PCH_CORE}
  <QAction> <QApplication> <QComboBox> <QEvent> <QHBoxLayout> <QHeaderView> <QImage> <QLabel>
  <QMouseEvent> <QPainter> <QPointer> <QTableView> <QTimer> <QVBoxLayout> <QWidget>)
set(KELVARA_PCH_CORE_TESTS ${KELVARA_PCH_CORE} <gtest/gtest.h> <QTemporaryDir>)
set(KELVARA_PCH_WIDGETS_TESTS ${KELVARA_PCH_WIDGETS} <gtest/gtest.h> <QTemporaryDir> <QTest>)

# kelvara_precompile(<headers> <owner> [<reuser>...]): targets that do not exist in this
# configuration are left out.
function(kelvara_precompile headers owner)
  if(CMAKE_CXX_COMPILER_LAUNCHER OR NOT TARGET ${owner})
    return()
  endif()
  target_precompile_headers(${owner} PRIVATE ${${headers}})
  foreach(reuser ${ARGN})
    if(TARGET ${reuser})
      target_precompile_headers(${reuser} REUSE_FROM ${owner})
    endif()
  endforeach()
endfunction()
