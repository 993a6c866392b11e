#pragma once
// Temporary installations, archives made byte for byte and commands run to
// their end, for the installer's tests.
#include <glib.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace teste::instalacao {

namespace fs = std::filesystem;

// A folder removed with its content at the end; made under `base` (this
// program's folder by default, so a hard link to a built program works).
class PastaTemporaria {
public:
  explicit PastaTemporaria(const std::string& base = {}) {
    const fs::path onde = base.empty() ? fs::read_symlink("/proc/self/exe").parent_path() : fs::path(base);
    std::string modelo = (onde / "instalacao-XXXXXX").string();
    if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou em " + onde.string());
    caminho_ = fs::canonical(modelo);
  }
  ~PastaTemporaria() {
    std::error_code e;
    // A test may leave a folder it made read-only behind.
    for (auto it = fs::recursive_directory_iterator(caminho_, e); !e && it != fs::recursive_directory_iterator();
         it.increment(e))
      if (it->is_directory() && !it->is_symlink())
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, e);
    fs::remove_all(caminho_, e);
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;
  const fs::path& caminho() const { return caminho_; }
  std::string operator/(const std::string& resto) const { return (caminho_ / resto).string(); }

private:
  fs::path caminho_;
};

struct Saida {
  int status = -1;
  std::string saida;
  std::string erros;
};

inline Saida rodarComando(const std::vector<std::string>& argumentos, GSpawnChildSetupFunc preparo = nullptr) {
  std::vector<char*> argv;
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* falha = nullptr;
  Saida r;
  if (g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, preparo, nullptr, &out, &err, &status, &falha)) {
    r.status = g_spawn_check_wait_status(status, nullptr) ? 0 : (WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    r.saida = out ? out : "";
    r.erros = err ? err : "";
  } else {
    r.erros = falha->message;
    g_error_free(falha);
  }
  g_free(out);
  g_free(err);
  return r;
}

// One member of an archive: a file (`conteudo`, `modo`), a folder, or a
// link to `alvo`; names are stored exactly as given.
struct Membro {
  std::string nome;
  enum Tipo { arquivo, pasta, ligacao } tipo = arquivo;
  std::string conteudo;
  int modo = 0644;
  std::string alvo;
};

// A .tar.gz written by the system's Python, so names tar itself would clean up stay as they are.
inline void montarPacote(const std::string& destino, const std::vector<Membro>& membros) {
  nlohmann::json lista = nlohmann::json::array();
  for (const auto& m : membros)
    lista.push_back({{"nome", m.nome},
                     {"tipo", static_cast<int>(m.tipo)},
                     {"conteudo", m.conteudo},
                     {"modo", m.modo},
                     {"alvo", m.alvo}});
  const char* script = R"(import io, json, sys, tarfile
membros = json.loads(sys.argv[2])
with tarfile.open(sys.argv[1], "w:gz") as t:
    for m in membros:
        i = tarfile.TarInfo(m["nome"])
        i.mode = m["modo"]
        dados = m["conteudo"].encode()
        if m["tipo"] == 1:
            i.type = tarfile.DIRTYPE
            i.mode = 0o755
            t.addfile(i)
        elif m["tipo"] == 2:
            i.type = tarfile.SYMTYPE
            i.linkname = m["alvo"]
            t.addfile(i)
        else:
            i.size = len(dados)
            t.addfile(i, io.BytesIO(dados))
)";
  const Saida s = rodarComando({"/usr/bin/python3", "-c", script, destino, lista.dump()});
  if (s.status != 0) throw std::runtime_error("pacote não montado: " + s.erros);
}

// A stand-in executable: a script that writes "novo <number of arguments>" to `registro`.
inline std::string programaSubstituto(const std::string& registro) {
  return "#!/bin/sh\necho \"novo $#\" >> '" + registro + "'\n";
}

inline void escrever(const std::string& caminho, const std::string& bytes) {
  fs::create_directories(fs::path(caminho).parent_path());
  std::ofstream(caminho, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ler(const std::string& caminho) {
  std::ifstream f(caminho);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Polls from outside any main loop: what is waited for is another process.
inline bool esperarAte(const std::function<bool()>& pronto,
                       std::chrono::milliseconds limite = std::chrono::seconds(15)) {
  const auto fim = std::chrono::steady_clock::now() + limite;
  while (!pronto()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// SHA-256 of a file, as 64 lowercase hex digits.
inline std::string sha256De(const std::string& caminho) {
  const std::string bytes = ler(caminho);
  gchar* h =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r = h;
  g_free(h);
  return r;
}

// The application's stand-in, built beside this program.
inline std::string filho() { return (fs::read_symlink("/proc/self/exe").parent_path() / "instalacao_filho").string(); }

} // namespace teste::instalacao
