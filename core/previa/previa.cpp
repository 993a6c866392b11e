#include "core/previa/previa.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/texto.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {
namespace {

// Keeps the ten newest plain files; a failure only costs the trimming.
void previaLimpar(const std::filesystem::path& pasta) {
  namespace fs = std::filesystem;
  constexpr std::size_t kMantidos = 10;
  try {
    std::vector<std::pair<fs::file_time_type, fs::path>> arquivos;
    for (const auto& e : fs::directory_iterator(pasta)) {
      std::error_code erro;
      if (!e.is_regular_file(erro) || e.is_symlink(erro)) continue;
      const auto quando = fs::last_write_time(e.path(), erro);
      if (!erro) arquivos.emplace_back(quando, e.path());
    }
    if (arquivos.size() <= kMantidos) return;
    std::sort(arquivos.begin(), arquivos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = kMantidos; i < arquivos.size(); ++i) {
      std::error_code ignorado;
      fs::remove(arquivos[i].second, ignorado);
    }
  } catch (const std::exception& e) {
    g_debug("[previa] nao limpei a pasta: %s", e.what());
  }
}

} // namespace

bool Previa::ehVisivel(std::string_view linguagem, std::string_view conteudo) {
  static constexpr std::array<std::string_view, 6> kLinguagens = {"html", "htm", "xhtml", "svg", "php", "phtml"};
  const std::string l = base::minusculas(base::aparar(linguagem));
  for (std::string_view v : kLinguagens)
    if (l == v) return true;
  std::string_view resto = conteudo;
  while (!resto.empty() && g_ascii_isspace(resto.front())) resto.remove_prefix(1);
  // Only the start matters; a long answer is not lower-cased whole.
  const std::string inicio = base::minusculas(base::aparar(resto.substr(0, 64)));
  for (std::string_view v : {std::string_view("<!doctype html"), std::string_view("<html"), std::string_view("<svg")})
    if (inicio.rfind(v, 0) == 0) return true;
  return false;
}

base::Tarefa<std::string> Previa::gravar(std::string conteudo, std::string extensao) {
  namespace fs = std::filesystem;
  const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (suporte.empty()) throw std::runtime_error("no application folder");
  auto escrever = [suporte, conteudo = std::move(conteudo), extensao = std::move(extensao)] {
    const fs::path pasta = fs::path(suporte) / "previas";
    fs::create_directories(pasta);
    previaLimpar(pasta);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const fs::path arquivo = pasta / ("previa-" + std::to_string(ms) + "." + extensao);
    std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
    saida << conteudo;
    saida.close();
    if (!saida) throw std::runtime_error("could not write " + arquivo.string());
    return arquivo.string();
  };
  co_return co_await base::emTrabalhador(std::move(escrever));
}

} // namespace zerezi
