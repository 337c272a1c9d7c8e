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

# Precompiled headers: the Qt and standard headers nearly every source of ours includes, parsed once instead of
# once per source file, which is most of a clean build's time on a small machine. A precompiled header takes
# 150-230 MB, so each kind is compiled once, by a donor target, and every target of that kind reuses it.
set(QUORVALEN_PCH_CORE
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QSet> <QString> <QStringList>
  <QUrl> <QVariant> <QCoroTask>
  <algorithm> <expected> <functional> <memory> <optional> <utility> <variant>)
set(QUORVALEN_PCH_WIDGETS
  <QAction> <QApplication> <QBoxLayout> <QLabel> <QMenu> <QPainter> <QPushButton> <QWidget>)

# A target that only compiles a precompiled header for others to reuse. It links what they link and takes our
# warnings and definitions, so its compile flags agree with theirs and the header stays valid for each of them.
function(quorvalen_add_pch_donor target)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  set(_source "${CMAKE_BINARY_DIR}/pch_donor.cpp")
  if(NOT EXISTS "${_source}")
    file(WRITE "${_source}" "// Compiles only a shared precompiled header.\n")
  endif()
  add_library(${target} OBJECT "${_source}")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  quorvalen_set_warnings(${target})
  target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
endfunction()

# The donors of our libraries' headers; called once, before the first library.
function(quorvalen_add_library_pch_donors)
  quorvalen_add_pch_donor(QuorvalenCorePch LIBS Qt6::Core Qt6::Concurrent QCoro6::Core HEADERS ${QUORVALEN_PCH_CORE})
  quorvalen_add_pch_donor(QuorvalenWidgetsPch LIBS Qt6::Core Qt6::Concurrent QCoro6::Core Qt6::Widgets
                          HEADERS ${QUORVALEN_PCH_CORE} ${QUORVALEN_PCH_WIDGETS})
endfunction()

# A library of ours: its sources are every .cpp/.h of the folder given (new files need no CMake edit).
function(quorvalen_add_library target dir)
  _quorvalen_add_library(${target} "${dir}" QuorvalenCorePch)
endfunction()

# A library of views: the same, linked to Qt Widgets, with the widget headers precompiled too.
function(quorvalen_add_widgets_library target dir)
  _quorvalen_add_library(${target} "${dir}" QuorvalenWidgetsPch)
  target_link_libraries(${target} PUBLIC Qt6::Widgets)
endfunction()

function(_quorvalen_add_library target dir pch_donor)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC "${dir}")
  quorvalen_set_warnings(${target})
  target_precompile_headers(${target} REUSE_FROM ${pch_donor})
endfunction()
