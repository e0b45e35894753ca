/* The native C library inside Node, for the WebAssembly build's benchmark, on one thread
 * like the WebAssembly build: joined(indices, vertexCount, method) stripifies a Uint32Array
 * into a buffer of its own and returns the number of indices written (negative: the
 * library's result code). */
#include <node_api.h>
#include <stdlib.h>

#include "lintavor/lintavor.h"

static napi_value Joined(napi_env env, napi_callback_info info) {
  size_t argc = 3;
  napi_value args[3];
  napi_get_cb_info(env, info, &argc, args, NULL, NULL);
  napi_typedarray_type type;
  size_t length = 0;
  void* data = NULL;
  uint32_t vertex_count = 0;
  int32_t method = 0;
  napi_value result;
  if (argc < 3 ||
      napi_get_typedarray_info(env, args[0], &type, &length, &data, NULL, NULL) != napi_ok ||
      type != napi_uint32_array || napi_get_value_uint32(env, args[1], &vertex_count) != napi_ok ||
      napi_get_value_int32(env, args[2], &method) != napi_ok) {
    napi_throw_type_error(env, NULL, "joined(Uint32Array, vertexCount, method)");
    return NULL;
  }
  unsigned int* destination = malloc(sizeof(unsigned int) * lintavor_stripify_bound(length));
  size_t written = 0;
  const int code = destination == NULL ? LINTAVOR_E_OUT_OF_MEMORY
                                       : lintavor_stripify_joined(destination, &written, data,
                                                                  length, vertex_count, method);
  free(destination);
  napi_create_double(env, code == LINTAVOR_OK ? (double)written : code, &result);
  return result;
}

NAPI_MODULE_INIT() {
  lintavor_set_threads(1);
  napi_value joined;
  napi_create_function(env, "joined", NAPI_AUTO_LENGTH, Joined, NULL, &joined);
  napi_set_named_property(env, exports, "joined", joined);
  return exports;
}
