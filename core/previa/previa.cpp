#include "core/previa/previa.hpp"

#include <glib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/texto.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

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
    std::error_code ignorado;
    for (const auto& e : fs::directory_iterator(pasta, ignorado)) {
      if (e.path().filename().string().rfind("previa-", 0) == 0) fs::remove(e.path(), ignorado);
    }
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
