# zek_layer(name [DIR dir] [EXCLUDE subdir...] DEPS ...): one static library per source
# directory. Sources are globbed so that adding a file needs no edit here; a sub-folder that
# is a layer of its own is named in EXCLUDE, so the two stay sibling targets.
# Its sources compile in batches (see zek_batch_sources below).
function(zek_layer name)
  cmake_parse_arguments(L "" "DIR" "DEPS;EXCLUDE" ${ARGN})
  if(NOT L_DIR)
    set(L_DIR ${name})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${L_DIR}/*.cpp)
  foreach(sub ${L_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${L_DIR}/${sub}/")
  endforeach()
  if(srcs)
    zek_batch_sources(srcs)
    add_library(zek_${name} STATIC ${srcs})
    target_include_directories(zek_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(zek_${name} PUBLIC ${L_DEPS})
  else()
    add_library(zek_${name} INTERFACE)
    target_include_directories(zek_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(zek_${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# zek_tree_pch(target...): the syntax tree and visitor headers, precompiled once and used by
# every target named. A pass's translation unit spends most of its time parsing them otherwise.
# The first target that takes the header builds it and the others reuse it: their flags differ
# only in warnings, which a precompiled header need not share.
function(zek_tree_pch)
  if(NOT ZEK_TREE_PCH)
    return()
  endif()
  set(owner "")
  foreach(target ${ARGN})
    # A layer without sources yet is an interface library: nothing of its own to compile.
    if(TARGET ${target})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      # Building the header costs about what a unit's parsing of it does: a layer of one or two
      # units (once batched) parses it sooner itself.
      get_target_property(srcs ${target} SOURCES)
      list(LENGTH srcs units)
      if(units LESS 3)
        continue()
      endif()
      if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
      else()
        target_precompile_headers(${target} PRIVATE "${CMAKE_SOURCE_DIR}/visit/visitors.h")
        set(owner ${target})
      endif()
      if(CCACHE_PROGRAM)
        target_compile_options(${target} PRIVATE -fpch-preprocess)
      endif()
    endif()
  endforeach()
endfunction()

# Library sources compile in batches: the files of one directory, up to ZEK_UNITY_BATCH of them,
# make one unit that includes them in turn (a unity build). A unit spends most of its time on the
# headers it shares with its neighbours and on instantiating the same templates; a batch does that
# once. The batch files name the sources from the source root, so the compiler cache serves every
# checkout of the tree alike.
#
# The files of one batch share one scope: a file-local function (in an unnamed namespace, or
# static) or a macro of one file also reaches the files after it, where it could win a call meant
# for another function of that name. A source that has such a name in common with a later
# neighbour is listed in ZEK_ALONE (paths from the source root; a path ending in / names a
# directory) and compiles alone; the test Layers.BatchedSourcesShareNoLocalNames
# (scripts/batch_clashes.py) finds the ones missing. ZEK_UNITY_BATCH=1 compiles every source alone.
set(ZEK_UNITY_BATCH 16 CACHE STRING "Library sources of one directory compiled together in one unit (1: each alone)")

# zek_batch_sources(srcs_var): replaces the sources in srcs_var by the batch files and the sources
# that compile alone.
function(zek_batch_sources srcs_var)
  if(ZEK_UNITY_BATCH LESS 2)
    return()
  endif()
  set(result)
  set(keys)
  foreach(src ${${srcs_var}})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    get_filename_component(dir ${rel} DIRECTORY)
    if(rel IN_LIST ZEK_ALONE OR "${dir}/" IN_LIST ZEK_ALONE)
      list(APPEND result ${src})
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${dir}" key)
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(files_${key})
    endif()
    list(APPEND files_${key} ${rel})
  endforeach()
  foreach(key ${keys})
    # Batches of one directory are made even in size: ceil(n / ceil(n / batch)) files each.
    list(LENGTH files_${key} n)
    math(EXPR batches "(${n} + ${ZEK_UNITY_BATCH} - 1) / ${ZEK_UNITY_BATCH}")
    math(EXPR size "(${n} + ${batches} - 1) / ${batches}")
    set(batch 0)
    set(in_batch 0)
    set(content "")
    set(first "")
    math(EXPR last "${n} - 1")
    foreach(i RANGE ${last})
      list(GET files_${key} ${i} rel)
      if(in_batch EQUAL 0)
        set(first ${rel})
      endif()
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR in_batch "${in_batch} + 1")
      if(in_batch EQUAL size OR i EQUAL last)
        if(in_batch EQUAL 1)
          list(APPEND result ${CMAKE_SOURCE_DIR}/${first})
        else()
          get_filename_component(dir ${first} DIRECTORY)
          set(out ${CMAKE_BINARY_DIR}/batches/${key}_${batch}.cpp)
          # Written only when its text changes, so that a configure run rebuilds nothing.
          file(CONFIGURE OUTPUT ${out} CONTENT "// Generated by cmake/layer.cmake: one unit of the sources of ${dir}/.\n${content}")
          list(APPEND result ${out})
          set_property(GLOBAL APPEND PROPERTY ZEK_BATCH_FILES ${out})
        endif()
        math(EXPR batch "${batch} + 1")
        set(in_batch 0)
        set(content "")
      endif()
    endforeach()
  endforeach()
  set(${srcs_var} ${result} PARENT_SCOPE)
endfunction()

# zek_list_batches(): writes the list of this configuration's batch files (batches/list.txt),
# which scripts/batch_clashes.py reads; files of batches that no longer exist stay out of it.
function(zek_list_batches)
  get_property(batches GLOBAL PROPERTY ZEK_BATCH_FILES)
  list(JOIN batches "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/batches/list.txt CONTENT "${text}\n")
endfunction()
