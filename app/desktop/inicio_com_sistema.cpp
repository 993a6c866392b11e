#include "app/desktop/inicio_com_sistema.hpp"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "data/arquivo_atomico.hpp"

namespace zerezi {

InicioComSistema::Ambiente InicioComSistema::ambienteDoProcesso() {
  Ambiente a;
  if (gchar* exe = g_file_read_link("/proc/self/exe", nullptr)) {
    a.executavel = exe;
    g_free(exe);
  }
  if (const char* h = g_getenv("HOME"); h && *h) a.home = h;
  else if (const char* u = g_getenv("USERPROFILE"); u && *u) a.home = u;
  return a;
}

InicioComSistema& InicioComSistema::instance() {
  static InicioComSistema i(ambienteDoProcesso());
  return i;
}

InicioComSistema::InicioComSistema(Ambiente ambiente) : ambiente_(std::move(ambiente)) {}

bool InicioComSistema::suportado() const {
  return ambiente_.plataforma == "windows" || ambiente_.plataforma == "macos" || ambiente_.plataforma == "linux";
}

std::string InicioComSistema::arquivo() const {
  return ambiente_.home + "/.config/autostart/chat-zerezi-ia.desktop";
}

std::string InicioComSistema::execDesktop(const std::string& caminho) {
  // Quoting of the Exec key first, then the string escaping of the key file
  // on top: a backslash in the path ends up as four.
  std::string citado;
  for (char c : caminho) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') citado += '\\';
    if (c == '%') citado += '%';
    citado += c;
  }
  std::string escapado;
  for (char c : citado) {
    if (c == '\\') escapado += "\\\\";
    else if (c == '\t') escapado += "\\t";
    else escapado += c;
  }
  return "\"" + escapado + "\"";
}

std::string InicioComSistema::entrada() const {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Chat Zerezi IA\n"
         "Exec=" +
         execDesktop(ambiente_.executavel) +
         " --segundo-plano\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

base::Tarefa<bool> InicioComSistema::carregar() {
  if (!suportado()) co_return false;
  ativo_ = !ambiente_.home.empty() && g_file_test(arquivo().c_str(), G_FILE_TEST_EXISTS);
  notifyListeners();
  co_return ativo_;
}

base::Tarefa<void> InicioComSistema::definir(bool valor) {
  if (!suportado()) co_return;
  const std::string caminho = arquivo();
  if (valor) {
    // A line break would end the Exec line and start a key of its own.
    if (ambiente_.executavel.find_first_of("\r\n") != std::string::npos)
      throw std::runtime_error("autostart_invalid_path");
    if (ambiente_.home.empty()) throw std::runtime_error("autostart_home_missing");
    gchar* pasta = g_path_get_dirname(caminho.c_str());
    const int feito = g_mkdir_with_parents(pasta, 0700);
    const int erro = errno;
    std::string nome = pasta;
    g_free(pasta);
    if (feito != 0) throw std::runtime_error(nome + ": " + std::strerror(erro));
    co_await ArquivoAtomico::gravarTexto(caminho, entrada());
  } else if (!ambiente_.home.empty() &&
             (g_file_test(caminho.c_str(), G_FILE_TEST_EXISTS) || g_file_test(caminho.c_str(), G_FILE_TEST_IS_SYMLINK))) {
    if (g_remove(caminho.c_str()) != 0 && errno != ENOENT) throw std::runtime_error(caminho + ": " + std::strerror(errno));
  }
  ativo_ = valor;
  if (guardarEscolha) {
    auto guardar = guardarEscolha(valor);
    co_await std::move(guardar);
  }
  notifyListeners();
}

} // namespace zerezi
