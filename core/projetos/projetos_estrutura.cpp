// Changes to a project's structure: a new folder and a move. Both reach
// their folders from the project's root without following links, and the
// move refuses a taken destination in the rename itself, so nothing that
// appears there meanwhile is overwritten.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "base/tarefa.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr const char* kJaExiste = "Já existe um item com esse nome.";

[[noreturn]] void estruturaSemLigacao(const Projeto& projeto) {
  if (projeto.onde == OndeMora::rede)
    throw std::runtime_error(t("Pastas de outro aparelho ainda não estão disponíveis para arquivos."));
  throw std::runtime_error(t("Pastas SSH ainda não estão disponíveis para arquivos."));
}

// The folder holding the last component, opened from the root, and that name.
struct LugarNaRaiz {
  na_raiz::Descritor pasta;
  std::string nome;
};

LugarNaRaiz estruturaLugar(const std::string& raiz, const std::string& caminho, bool criar) {
  auto partes = confinamento::componentesSob(caminho, raiz);
  if (!partes || partes->empty()) throw ErroDeEstadoDoArquivo(na_raiz::textoForaDoProjeto(caminho));
  const std::vector<std::string> pastas(partes->begin(), partes->end() - 1);
  auto dir = na_raiz::abrirPasta(raiz, pastas, criar, caminho);
  if (!dir) throw std::runtime_error("Pasta não encontrada: " + std::filesystem::path(caminho).parent_path().string());
  return {std::move(*dir), partes->back()};
}

[[noreturn]] void estruturaFalhou(const std::string& caminho, int erro) {
  throw std::runtime_error("Não consegui mudar " + caminho + ": " + std::strerror(erro));
}

} // namespace

base::Tarefa<ItemArquivo> Projetos::criarPasta(std::string pai, std::string nome, std::optional<Projeto> projeto,
                                               bool porIA) {
  if (!resolverProjeto(projeto)) throw std::runtime_error("Abra um projeto primeiro.");
  const std::string caminho = pai.empty() ? nome : pai + "/" + nome;
  auto [resolvido, alvo] = co_await aberturaDeEscrita(caminho, projeto, porIA);
  if (!alvo) throw std::runtime_error("Abra um projeto primeiro.");
  if (alvo->onde != OndeMora::local) estruturaSemLigacao(*alvo);
  portao.conferirEdicao();
  portao.validarEscopoDeEscrita();
  portao.validarAlvoNoEscopo(resolvido, alvo->identidadeNoCatalogo());
  const std::string raiz = alvo->caminho;
  auto criar = base::emTrabalhador([raiz, resolvido] {
    auto lugar = estruturaLugar(raiz, resolvido, true);
    if (::mkdirat(lugar.pasta.get(), lugar.nome.c_str(), 0777) != 0) {
      if (errno == EEXIST) throw std::runtime_error(kJaExiste);
      estruturaFalhou(resolvido, errno);
    }
  });
  co_await criar;
  co_await portao.anotar(resolvido, "pasta criada");
  co_return ItemArquivo{.nome = std::filesystem::path(resolvido).filename().string(),
                        .caminho = resolvido,
                        .pasta = true,
                        .tamanho = 0};
}

base::Tarefa<ItemArquivo> Projetos::mover(ItemArquivo item, std::string destino, std::optional<Projeto> projeto,
                                          bool porIA) {
  auto [origem, alvo] = co_await aberturaDeEscrita(item.caminho, projeto, porIA);
  if (!alvo) throw std::runtime_error("Abra um projeto primeiro.");
  if (alvo->onde != OndeMora::local) estruturaSemLigacao(*alvo);
  // The destination passes the same fences as the source; the capability was
  // asked once for the move.
  const std::string novo = resolver(destino, projeto, porIA);
  if (!portao.dentroDaCerca(novo)) throw std::runtime_error("Fora das pastas permitidas: " + novo);
  conferirConfinamento(novo, alvo);
  if (origem == alvo->caminho || novo == alvo->caminho)
    throw std::runtime_error("A pasta do projeto não se move por aqui.");
  if (novo == origem || novo.starts_with(origem + "/"))
    throw std::runtime_error("Não dá para mover uma pasta para dentro dela mesma.");
  const std::string identidade = alvo->identidadeNoCatalogo();
  auto conferir = [this, origem, novo, identidade] {
    portao.conferirEdicao();
    portao.validarEscopoDeEscrita();
    portao.validarAlvoNoEscopo(origem, identidade);
    portao.validarAlvoNoEscopo(novo, identidade);
  };
  conferir();
  conferirCaminhoSemLinks(origem, alvo);
  conferirCaminhoSemLinks(novo, alvo);
  if (co_await _existe(novo, *alvo)) throw std::runtime_error(kJaExiste);
  if (porIA && store().pronto() && store().aprovarAntesDeGravar()) {
    co_await portao.aprovarEdicao(origem, std::string(t("Mover para")) + " " + novo);
    conferir();
  }
  const std::string raiz = alvo->caminho;
  auto renomear = base::emTrabalhador([raiz, origem, novo] {
    auto de = estruturaLugar(raiz, origem, false);
    auto para = estruturaLugar(raiz, novo, true);
    if (::renameat2(de.pasta.get(), de.nome.c_str(), para.pasta.get(), para.nome.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno == EEXIST) throw std::runtime_error(kJaExiste);
      if (errno == ENOENT) throw std::runtime_error("Não encontrei " + origem);
      if (errno == EINVAL) throw std::runtime_error("Não dá para mover uma pasta para dentro dela mesma.");
      estruturaFalhou(origem, errno);
    }
  });
  co_await renomear;
  co_await portao.anotar(origem, "movido para " + novo);
  item.nome = std::filesystem::path(novo).filename().string();
  item.caminho = novo;
  co_return item;
}

} // namespace zerezi
