#include "ui/galeria/biblioteca_do_audio.hpp"

#include <dlfcn.h>

#include <glib.h>

namespace zerezi::galeria {

namespace {

template <typename F>
bool resolverDoAudio(void* lib, const char* nome, F& destino) {
  destino = reinterpret_cast<F>(dlsym(lib, nome));
  return destino != nullptr;
}

const BibliotecaDoAudio* carregarDoAudio() {
  // Kept open for the rest of the process, as a linked library would be.
  void* lib = dlopen(ZEREZI_GSTREAMER, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    g_warning("[audio] %s", dlerror());
    return nullptr;
  }
  static BibliotecaDoAudio b;
  const bool ok = resolverDoAudio(lib, "gst_is_initialized", b.iniciada) &&
                  resolverDoAudio(lib, "gst_init", b.iniciar) &&
                  resolverDoAudio(lib, "gst_element_factory_make", b.fazerElemento) &&
                  resolverDoAudio(lib, "gst_element_get_bus", b.barramento) &&
                  resolverDoAudio(lib, "gst_bus_add_watch", b.vigiar) &&
                  resolverDoAudio(lib, "gst_object_unref", b.soltar) &&
                  resolverDoAudio(lib, "gst_element_set_state", b.mudarEstado) &&
                  resolverDoAudio(lib, "gst_element_seek_simple", b.buscar) &&
                  resolverDoAudio(lib, "gst_element_query_duration", b.duracao) &&
                  resolverDoAudio(lib, "gst_element_query_position", b.posicao) &&
                  resolverDoAudio(lib, "gst_message_parse_state_changed", b.lerMudancaDeEstado);
  if (!ok) g_warning("[audio] %s: função ausente", ZEREZI_GSTREAMER);
  return ok ? &b : nullptr;
}

} // namespace

const BibliotecaDoAudio* bibliotecaDoAudio() {
  static const BibliotecaDoAudio* b = carregarDoAudio();
  return b;
}

} // namespace zerezi::galeria
