#pragma once

// A test program may compile its sources in batches, several files to one
// translation unit (FDEK_UNITY_TESTS), so that each batch loads the
// precompiled header once. A test file keeps its helpers and its tests in
//
//     namespace FDEK_FILE_NAMESPACE
//     {
//         ...
//     }
//
// which is a namespace of that file's own in a batch (the build defines
// FDEK_UNITY_FILE_ID anew before each file) and an anonymous namespace when
// the file is compiled alone. Either way two files may use the same helper
// names. A using-directive or #define at file scope would reach the files
// after it in the batch: put using-directives inside the namespace, and
// #undef what a file defines.
#ifdef FDEK_UNITY_FILE_ID
#define FDEK_FILE_NAMESPACE FDEK_UNITY_FILE_ID
#else
#define FDEK_FILE_NAMESPACE
#endif
