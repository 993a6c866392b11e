#pragma once
// The desktop's default handlers replaced, for this process, by a script of
// the test's own that writes down every address or file it is given. The
// desktop's opener reads its handlers once per process, so this is made
// before anything opens (a function-local static reached at start-up).
#include <glib.h>
#include <glib/gstdio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace teste {

class AbridorDoSistema {
public:
  // `tipos`: the MIME types and "x-scheme-handler/…" it takes; `argumento`
  // is the launcher's field code ("%u" an address, "%f" a local file).
  AbridorDoSistema(const std::string& prefixo, const std::vector<std::string>& tipos, const char* argumento) {
    namespace fs = std::filesystem;
    char* r = g_dir_make_tmp((prefixo + "-XXXXXX").c_str(), nullptr);
    raiz_ = r;
    g_free(r);
    registro_ = raiz_ + "/abertos";
    fs::create_directories(raiz_ + "/config");
    fs::create_directories(raiz_ + "/dados/applications");
    const std::string script = raiz_ + "/registrar";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << registro_ << "'\n";
    g_chmod(script.c_str(), 0755);
    std::string lista, padroes;
    for (const auto& t : tipos) {
      lista += t + ";";
      padroes += t + "=zerezi-teste-abridor.desktop\n";
    }
    std::ofstream(raiz_ + "/dados/applications/zerezi-teste-abridor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Abridor de teste\nExec=" << script << " " << argumento
        << "\nMimeType=" << lista << "\nNoDisplay=true\n";
    std::ofstream(raiz_ + "/config/mimeapps.list") << "[Default Applications]\n" << padroes;
    g_setenv("XDG_CONFIG_HOME", (raiz_ + "/config").c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", (raiz_ + "/dados").c_str(), TRUE);
    g_get_user_config_dir();
    g_get_user_data_dir();
  }
  AbridorDoSistema(const AbridorDoSistema&) = delete;
  AbridorDoSistema& operator=(const AbridorDoSistema&) = delete;

  // What the handler was given, in order.
  std::vector<std::string> abertos() const {
    std::vector<std::string> r;
    std::ifstream e(registro_);
    for (std::string l; std::getline(e, l);) r.push_back(l);
    return r;
  }
  // A folder of its own, for files the test means to open.
  const std::string& raiz() const { return raiz_; }

private:
  std::string raiz_;
  std::string registro_;
};

} // namespace teste
