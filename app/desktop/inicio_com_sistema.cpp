#include "app/desktop/inicio_com_sistema.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <stdexcept>

#include <gio/gio.h>

#include "data/arquivo_atomico.hpp"
#include "plataforma/identidade.hpp"

namespace zerezi {

std::string InicioComSistema::caminhoDaEntrada() {
  std::string base;
  if (const char* xdg = g_getenv("XDG_CONFIG_HOME"); xdg && g_path_is_absolute(xdg)) {
    base = xdg;
  } else {
    const char* casa = g_getenv("HOME");
    base = std::string(casa && *casa ? casa : g_get_home_dir()) + "/.config";
  }
  return base + "/autostart/" + plataforma::kIdDaAplicacao + ".desktop";
}

base::Tarefa<bool> InicioComSistema::carregar() {
  co_return g_file_test(caminhoDaEntrada().c_str(), G_FILE_TEST_EXISTS);
}

base::Tarefa<void> InicioComSistema::definir(bool ligado) {
  const std::string caminho = caminhoDaEntrada();
  if (!ligado) {
    if (g_remove(caminho.c_str()) != 0 && g_file_test(caminho.c_str(), G_FILE_TEST_EXISTS))
      throw std::runtime_error("não removi " + caminho);
    co_return;
  }
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  std::string programa = exe ? exe : "desktop_host";
  g_free(exe);
  gchar* citado = g_shell_quote(programa.c_str());
  std::string texto = "[Desktop Entry]\nType=Application\nName=Zerezi\nExec=" + std::string(citado) +
                      " --segundo-plano\nX-GNOME-Autostart-enabled=true\n";
  g_free(citado);
  gchar* pasta = g_path_get_dirname(caminho.c_str());
  g_mkdir_with_parents(pasta, 0700);
  g_free(pasta);
  co_await ArquivoAtomico::gravarTexto(caminho, std::move(texto));
}

} // namespace zerezi
