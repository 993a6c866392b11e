#pragma once
// Pictures made by a real encoder, their content ids as GLib computes them,
// and a throw-away folder, for the room media tests.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <filesystem>
#include <string>

namespace teste_midias_da_sala {

// A `lado` x `lado` PNG of one colour, encoded by GdkPixbuf.
inline std::string pngDeVerdade(int lado = 4, guint32 cor = 0x3366ccff) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, lado, lado);
  gdk_pixbuf_fill(p, cor);
  gchar* dados = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(p, &dados, &n, "png", nullptr, nullptr);
  std::string r(dados, n);
  g_free(dados);
  g_object_unref(p);
  return r;
}

inline std::string sha256(const std::string& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                         bytes.size());
  std::string r(h);
  g_free(h);
  return r;
}

struct PastaTemporaria {
  std::string caminho;
  PastaTemporaria() {
    gchar* p = g_dir_make_tmp("midias-da-sala-XXXXXX", nullptr);
    caminho = p;
    g_free(p);
  }
  ~PastaTemporaria() {
    std::error_code ec;
    std::filesystem::remove_all(caminho, ec);
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;
};

} // namespace teste_midias_da_sala
