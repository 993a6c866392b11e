#include "ui/galeria/biblioteca_do_audio.hpp"

#include <dlfcn.h>

#include <glib.h>

#include "base/biblioteca_dinamica.hpp"

namespace zerezi::galeria {

namespace {

const BibliotecaDoAudio* carregarDoAudio() {
  // Kept open for the rest of the process, as a linked library would be.
  void* lib = dlopen(ZEREZI_GSTREAMER, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    g_warning("[audio] %s", dlerror());
    return nullptr;
  }
  static BibliotecaDoAudio b;
  const bool ok = base::resolverSimbolo(lib, "gst_is_initialized", b.iniciada) &&
                  base::resolverSimbolo(lib, "gst_init", b.iniciar) &&
                  base::resolverSimbolo(lib, "gst_element_factory_make", b.fazerElemento) &&
                  base::resolverSimbolo(lib, "gst_element_get_bus", b.barramento) &&
                  base::resolverSimbolo(lib, "gst_bus_add_watch", b.vigiar) &&
                  base::resolverSimbolo(lib, "gst_object_unref", b.soltar) &&
                  base::resolverSimbolo(lib, "gst_element_set_state", b.mudarEstado) &&
                  base::resolverSimbolo(lib, "gst_element_seek_simple", b.buscar) &&
                  base::resolverSimbolo(lib, "gst_element_query_duration", b.duracao) &&
                  base::resolverSimbolo(lib, "gst_element_query_position", b.posicao) &&
                  base::resolverSimbolo(lib, "gst_message_parse_state_changed", b.lerMudancaDeEstado);
  if (!ok) g_warning("[audio] %s: função ausente", ZEREZI_GSTREAMER);
  return ok ? &b : nullptr;
}

} // namespace

const BibliotecaDoAudio* bibliotecaDoAudio() {
  static const BibliotecaDoAudio* b = carregarDoAudio();
  return b;
}

} // namespace zerezi::galeria
