#include "ui/vista/camera_gst.hpp"

#include <dlfcn.h>

#include "base/biblioteca_dinamica.hpp"

#ifndef ZEREZI_GSTREAMER
#define ZEREZI_GSTREAMER "libgstreamer-1.0.so.0"
#endif

namespace zerezi::camera_gst {

const Gst* abrir() {
  static const Gst* g = []() -> const Gst* {
    void* lib = dlopen(ZEREZI_GSTREAMER, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      g_warning("[camera] %s", dlerror());
      return nullptr;
    }
    static Gst l;
    const bool ok = base::resolverSimbolo(lib, "gst_is_initialized", l.iniciada) &&
                    base::resolverSimbolo(lib, "gst_init", l.iniciar) &&
                    base::resolverSimbolo(lib, "gst_parse_launch", l.montar) &&
                    base::resolverSimbolo(lib, "gst_element_get_bus", l.barramento) &&
                    base::resolverSimbolo(lib, "gst_bus_add_watch", l.vigiar) &&
                    base::resolverSimbolo(lib, "gst_object_unref", l.soltar) &&
                    base::resolverSimbolo(lib, "gst_element_set_state", l.mudarEstado) &&
                    base::resolverSimbolo(lib, "gst_bin_get_by_name", l.porNome) &&
                    base::resolverSimbolo(lib, "gst_message_get_structure", l.estrutura) &&
                    base::resolverSimbolo(lib, "gst_structure_get_name", l.nomeDaEstrutura) &&
                    base::resolverSimbolo(lib, "gst_structure_get_string", l.textoDaEstrutura) &&
                    base::resolverSimbolo(lib, "gst_message_parse_error", l.lerErro);
    if (!ok) {
      g_warning("[camera] %s: função ausente", ZEREZI_GSTREAMER);
      return nullptr;
    }
    if (!l.iniciada()) l.iniciar(nullptr, nullptr);
    return &l;
  }();
  return g;
}

} // namespace zerezi::camera_gst
