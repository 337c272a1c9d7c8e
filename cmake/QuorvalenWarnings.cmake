# One place for the warning flags every target of ours uses.
function(quorvalen_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
  if(QUORVALEN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS)
endfunction()

# Precompiled headers: the Qt and standard headers nearly every source of ours includes. Each library parses them
# once instead of once per source file, which is most of a clean build's time on a small machine.
set(QUORVALEN_PCH_CORE
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QSet> <QString> <QStringList>
  <QUrl> <QVariant> <QCoroTask>
  <algorithm> <expected> <functional> <memory> <optional> <utility> <variant>)
set(QUORVALEN_PCH_WIDGETS
  <QAction> <QApplication> <QBoxLayout> <QLabel> <QMenu> <QPainter> <QPushButton> <QWidget>)

# A library of ours: its sources are every .cpp/.h of the folder given (new files need no CMake edit).
function(quorvalen_add_library target dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC "${dir}")
  quorvalen_set_warnings(${target})
  target_precompile_headers(${target} PRIVATE ${QUORVALEN_PCH_CORE})
endfunction()

# A library of views: the same, linked to Qt Widgets, with the widget headers precompiled too.
function(quorvalen_add_widgets_library target dir)
  quorvalen_add_library(${target} "${dir}")
  target_link_libraries(${target} PUBLIC Qt6::Widgets)
  target_precompile_headers(${target} PRIVATE ${QUORVALEN_PCH_WIDGETS})
endfunction()
