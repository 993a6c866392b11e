#include "core/mencoes/mencoes_do_projeto.hpp"

#include <deque>
#include <filesystem>

#include "core/mencoes/busca_de_mencoes.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaximoExaminado = 20000;

} // namespace

base::Tarefa<std::optional<MapaDoProjeto>> MencoesDoProjeto::mapear(Projeto projeto, std::string) {
  if (projeto.onde != OndeMora::local || projeto.caminho.empty()) co_return std::nullopt;
  auto andar = [raiz = projeto.caminho]() -> std::optional<MapaDoProjeto> {
    std::error_code e;
    if (!fs::is_directory(raiz, e)) return std::nullopt;
    MapaDoProjeto mapa{.raiz = raiz, .arquivos = {}};
    std::deque<std::string> fila{""};
    std::size_t examinados = 0;
    while (!fila.empty() && mapa.arquivos.size() < kMaximoDeArquivos && examinados < kMaximoExaminado) {
      const std::string pasta = fila.front();
      fila.pop_front();
      fs::directory_iterator it(pasta.empty() ? fs::path(raiz) : fs::path(raiz) / pasta, e);
      if (e) continue;
      for (; it != fs::directory_iterator(); it.increment(e)) {
        if (e || mapa.arquivos.size() >= kMaximoDeArquivos || ++examinados >= kMaximoExaminado) break;
        const std::string rel = pasta.empty() ? it->path().filename().string() : pasta + "/" + it->path().filename().string();
        if (!BuscaDeMencoes::caminhoPublicavel(rel)) continue;
        std::error_code t;
        if (it->is_symlink(t)) continue;
        if (it->is_directory(t)) fila.push_back(rel);
        else if (it->is_regular_file(t)) mapa.arquivos.push_back({rel, {}});
      }
    }
    return mapa;
  };
  co_return co_await base::emTrabalhador(std::move(andar));
}

} // namespace zerezi
