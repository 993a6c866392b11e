#include "core/inteligencia/inteligencia_projeto.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace zerezi {

namespace {

namespace fs = std::filesystem;

// The root's entries, sorted, without the repository's own folder.
MapaDoProjeto intelMapaDaRaiz(std::string nome, std::string raiz) {
  MapaDoProjeto mapa;
  mapa.nome = std::move(nome);
  mapa.raiz = raiz;
  std::error_code erro;
  fs::directory_iterator it(raiz, erro);
  if (erro) throw std::runtime_error("pasta ilegível: " + raiz + ": " + erro.message());
  for (const auto& e : it) {
    std::string n = e.path().filename().string();
    if (n == ".git") continue;
    std::error_code e2;
    if (e.is_directory(e2)) n += "/";
    mapa.nivelDeCima.push_back(std::move(n));
  }
  std::sort(mapa.nivelDeCima.begin(), mapa.nivelDeCima.end());
  if (mapa.nivelDeCima.size() > InteligenciaProjeto::kLimiteDoNivelDeCima) {
    mapa.nivelDeCima.resize(InteligenciaProjeto::kLimiteDoNivelDeCima);
    mapa.truncado = true;
  }
  return mapa;
}

} // namespace

InteligenciaProjeto& InteligenciaProjeto::instance() {
  static InteligenciaProjeto i;
  return i;
}

base::Tarefa<MapaDoProjeto> InteligenciaProjeto::mapear(Projeto projeto) {
  if (projeto.onde != OndeMora::local) throw std::runtime_error("projeto fora deste aparelho");
  std::string nome = projeto.nomeVisivel();
  std::string raiz = projeto.caminho;
  auto ler = [nome = std::move(nome), raiz = std::move(raiz)] { return intelMapaDaRaiz(nome, raiz); };
  co_return co_await base::emTrabalhador(std::move(ler));
}

} // namespace zerezi
