# Precompiled headers for every target, applied from one place after all folders are
# added (folders move and grow, so nothing here names them).
#
# Each target with a few C++ sources gets a header of its own made from the system
# headers (Qt, CLucene, GoogleTest, the standard library) that at least two of its
# sources include unconditionally. A header only some of a target's files would see
# is never forced on the others; a PCH per target is built with that target's own
# flags, so the sanitizer and plain builds each get a matching one.

option(TRX_PCH "Precompiled headers for targets with several C++ sources" ON)

# The angle-bracket includes of one source outside any #if, in order.
function(_trx_pch_includes src out)
  file(STRINGS "${src}" lines REGEX "^[ \t]*#[ \t]*(include|if|ifdef|ifndef|endif)")
  set(depth 0)
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*if")
      math(EXPR depth "${depth} + 1")
    elseif(line MATCHES "^[ \t]*#[ \t]*endif")
      math(EXPR depth "${depth} - 1")
    elseif(depth EQUAL 0 AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      list(APPEND found "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Headers that are safe to force on every file of a target: self-contained, found on
# every build machine, and not sensitive to what a file defines before them.
function(_trx_pch_candidate header out)
  set(ok FALSE)
  if(header MATCHES "private|^ui_|\\.moc$|^Qt[A-Za-z]*/q")
    # Private and generated headers, and Qt's lower-case headers that stand behind
    # the class headers.
  elseif(header MATCHES "^Q[A-Za-z]+$" OR header MATCHES "^Qt[A-Za-z]+/Q[A-Za-z]+$")
    set(ok TRUE)
  elseif(header MATCHES "^(gtest/gtest|gmock/gmock)\\.h$" OR header STREQUAL "CLucene.h")
    set(ok TRUE)
  elseif(header MATCHES "^[a-z_]+$")
    # The C++ standard library (<memory>, <cstdint>, ...).
    set(ok TRUE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

function(_trx_pch_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(cxx "")
  foreach(s IN LISTS srcs)
    if(s MATCHES "^\\$<" OR NOT s MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${s}")
      set(s "${dir}/${s}")
    endif()
    if(EXISTS "${s}")
      list(APPEND cxx "${s}")
    endif()
  endforeach()
  list(LENGTH cxx count)
  if(count LESS 3)
    # The header would cost about as much as it saves.
    return()
  endif()

  set(seen "")
  set(order "")
  foreach(s IN LISTS cxx)
    file(READ "${s}" text)
    # Sinks name a member "emit", which Qt's keyword macro swallows: their files keep
    # Qt's headers after the sink header and stay without the forced header.
    if(text MATCHES "vfs/textsink\\.h|[^A-Za-z_]emit[ \t]*\\(uint")
      set_source_files_properties("${s}" TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      continue()
    endif()
    _trx_pch_includes("${s}" incs)
    list(REMOVE_DUPLICATES incs)
    foreach(h IN LISTS incs)
      _trx_pch_candidate("${h}" ok)
      if(NOT ok)
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "${h}" key)
      if(NOT DEFINED _n_${key})
        set(_n_${key} 0)
        list(APPEND order "${h}")
      endif()
      math(EXPR _n_${key} "${_n_${key}} + 1")
    endforeach()
  endforeach()

  set(headers "")
  foreach(h IN LISTS order)
    string(MAKE_C_IDENTIFIER "${h}" key)
    if(_n_${key} GREATER_EQUAL 2)
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<${h}$<ANGLE-R>>")
    endif()
  endforeach()
  if(headers)
    target_precompile_headers(${target} PRIVATE ${headers})
    _trx_pch_ccache(${target})
  endif()
endfunction()

# ccache leaves a file that uses a precompiled header uncached unless it may trust the
# header's macros and time stamps (it hashes the header itself); a plain "ccache"
# launcher is told so for these targets.
function(_trx_pch_ccache target)
  foreach(lang C CXX)
    get_target_property(launcher ${target} ${lang}_COMPILER_LAUNCHER)
    list(LENGTH launcher n)
    if(n EQUAL 1 AND launcher MATCHES "(^|/)ccache$")
      set(sloppiness "pch_defines,time_macros,include_file_mtime,include_file_ctime")
      if(DEFINED ENV{CCACHE_SLOPPINESS})
        set(sloppiness "$ENV{CCACHE_SLOPPINESS},${sloppiness}")
      endif()
      set_property(TARGET ${target} PROPERTY ${lang}_COMPILER_LAUNCHER
        env "CCACHE_SLOPPINESS=${sloppiness}" "${launcher}")
    endif()
  endforeach()
endfunction()

function(_trx_pch_directory dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    _trx_pch_target(${t})
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _trx_pch_directory("${sub}")
  endforeach()
endfunction()

# Called once at the end of the top CMakeLists.txt.
function(trx_speed_up_build)
  if(TRX_PCH)
    _trx_pch_directory("${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
