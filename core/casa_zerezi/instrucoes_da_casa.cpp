// Gathering the instruction files of a turn into one text for the system
// prompt. Only local files are read; the caller passes no folder for a
// project on another machine.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

#include "base/texto.hpp"
#include "core/casa_zerezi/casa_zerezi.hpp"
#include "core/segredos/redator_de_segredos.hpp"

namespace zerezi {

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaiorArquivo = 256 * 1024;
constexpr std::size_t kMaiorTexto = 16000;

bool dentroDe(const fs::path& pasta, const fs::path& caminho) {
  auto p = pasta.begin();
  auto c = caminho.begin();
  for (; p != pasta.end(); ++p, ++c) {
    if (p->empty()) continue; // the trailing "" of "a/b/"
    if (c == caminho.end() || *p != *c) return false;
  }
  return true;
}

fs::path normalizado(const fs::path& caminho) {
  std::error_code erro;
  fs::path absoluto = fs::absolute(caminho, erro);
  if (erro) absoluto = caminho;
  absoluto = absoluto.lexically_normal();
  // "a/b/" and "a/b" name one folder.
  if (absoluto.has_relative_path() && absoluto.filename().empty()) absoluto = absoluto.parent_path();
  return absoluto;
}

class Coleta {
public:
  explicit Coleta(std::optional<fs::path> projeto) : projeto_(std::move(projeto)) {}

  void juntar(const fs::path& bruto, const std::string& titulo) {
    const fs::path caminho = normalizado(bruto);
    if (!vistos_.insert(caminho.string()).second) return;
    try {
      std::error_code erro;
      if (!fs::exists(caminho, erro)) return;
      const bool doProjeto = projeto_ && dentroDe(*projeto_, caminho);
      if (doProjeto) {
        // A link leading out of the project is never followed.
        const fs::path raizReal = fs::canonical(*projeto_);
        const fs::path real = fs::canonical(caminho);
        if (!dentroDe(raizReal, real)) return;
      }
      if (!fs::is_regular_file(caminho) || fs::file_size(caminho) > kMaiorArquivo) return;
      std::ifstream arquivo(caminho, std::ios::binary);
      if (!arquivo) return;
      // Read no more than the limit allows, even if the file grew meanwhile.
      std::string bruto(kMaiorArquivo + 1, '\0');
      arquivo.read(bruto.data(), static_cast<std::streamsize>(bruto.size()));
      if (arquivo.bad()) return;
      bruto.resize(static_cast<std::size_t>(arquivo.gcount()));
      if (bruto.size() > kMaiorArquivo) return;
      std::string texto = base::aparar(RedatorDeSegredos::redigir(base::utf8Leniente(bruto)));
      if (texto.empty()) return;
      if (base::comprimentoUtf16(texto) > kMaiorTexto) texto = base::cortarUtf16(texto, kMaiorTexto) + "\n[... cortado ...]";
      blocos_.push_back("# " + titulo + "\n" + texto);
      if (doProjeto) lidos_.push_back(caminho.lexically_relative(*projeto_).generic_string());
    } catch (const std::exception&) {
      // Unreadable: left out, the others still count.
    }
  }

  std::string texto() const {
    std::string r;
    for (const auto& b : blocos_) {
      if (!r.empty()) r += "\n\n";
      r += b;
    }
    return r;
  }
  const std::vector<std::string>& lidos() const { return lidos_; }

private:
  std::optional<fs::path> projeto_;
  std::set<std::string> vistos_;
  std::vector<std::string> blocos_;
  std::vector<std::string> lidos_;
};

// Each relevant folder and its parents below the project, the shallow first.
std::vector<fs::path> pastasRelevantes(const fs::path& projeto, const std::vector<std::string>& diretorios) {
  std::set<fs::path> pastas;
  for (const auto& d : diretorios) {
    if (base::aparar(d).empty()) continue;
    fs::path caminho = fs::path(d).is_absolute() ? fs::path(d) : projeto / d;
    caminho = normalizado(caminho);
    if (!dentroDe(projeto, caminho)) continue;
    std::error_code erro;
    if (fs::is_regular_file(caminho, erro)) caminho = caminho.parent_path();
    for (fs::path f = caminho; f != projeto && dentroDe(projeto, f) && f.has_relative_path(); f = f.parent_path())
      pastas.insert(f);
  }
  std::vector<fs::path> r(pastas.begin(), pastas.end());
  auto profundidade = [](const fs::path& p) { return std::distance(p.begin(), p.end()); };
  std::stable_sort(r.begin(), r.end(), [&](const fs::path& a, const fs::path& b) {
    const auto pa = profundidade(a), pb = profundidade(b);
    return pa != pb ? pa < pb : a.string() < b.string();
  });
  return r;
}

struct Instrucoes {
  std::string texto;
  std::vector<std::string> lidos;
};

Instrucoes coletar(const std::string& casa, const std::vector<std::string>& diretorios, std::optional<bool> agentes,
                   const std::optional<std::string>& pasta) {
  std::optional<fs::path> projeto;
  if (pasta && !base::aparar(*pasta).empty()) projeto = normalizado(base::aparar(*pasta));
  Coleta coleta(projeto);
  // Without HOME the home folder sits in the shared /tmp: a folder someone
  // else made there must not speak to the AI for this person.
  struct stat dono {};
  if (::stat(casa.c_str(), &dono) == 0 && dono.st_uid == ::geteuid())
    coleta.juntar(fs::path(casa) / "ZEREZI.md", "Instruções desta máquina");
  if (projeto) {
    const fs::path& p = *projeto;
    coleta.juntar(p / ".zerezi/ZEREZI.md", "Instruções deste projeto");
    coleta.juntar(p / "ZEREZI.md", "Instruções da raiz do projeto");
    for (const char* nome : {"AGENTS.md", "CLAUDE.md", ".cursorrules", ".github/copilot-instructions.md"}) {
      if (std::string(nome) == "AGENTS.md" && agentes == false) continue;
      coleta.juntar(p / nome, std::string(nome) + " deste projeto");
    }
    for (const auto& f : pastasRelevantes(p, diretorios)) {
      const std::string r = f.lexically_relative(p).generic_string();
      coleta.juntar(f / ".zerezi/ZEREZI.md", "Instruções de " + r);
      coleta.juntar(f / "ZEREZI.md", "Instruções de " + r);
      if (agentes == true) coleta.juntar(f / "AGENTS.md", "AGENTS.md de " + r);
    }
    coleta.juntar(p / ".zerezi/NOTAS.md", "O que já foi aprendido neste projeto");
  }
  return {coleta.texto(), coleta.lidos()};
}

} // namespace

base::Tarefa<std::string> CasaZerezi::instrucoes(std::function<void(const std::string&)> registrar,
                                                 std::vector<std::string> diretorios, std::optional<bool> agentes,
                                                 std::optional<std::string> pasta) {
  auto ler = base::emTrabalhador([casa = CasaZerezi::raiz(), diretorios = std::move(diretorios), agentes,
                                  pasta = std::move(pasta)] { return coletar(casa, diretorios, agentes, pasta); });
  Instrucoes r = co_await std::move(ler);
  if (registrar) {
    for (const auto& lido : r.lidos) registrar(lido);
  }
  co_return r.texto;
}

} // namespace zerezi
