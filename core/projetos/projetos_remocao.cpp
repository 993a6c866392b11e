// Removing a project file only while it still holds what the caller saw:
// the same door, fence, account and scope checks as a replacement, and the
// file unlinked from its folder held open, so no link swapped in meanwhile
// is followed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "core/governanca/exigencia_de_permissao.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

base::Tarefa<void> Projetos::remover(std::string caminho, std::optional<Projeto> projeto, OpcoesDeRemover opcoes) {
  if (opcoes.validar) opcoes.validar();
  auto [resolvido, alvo] = co_await aberturaDeEscrita(caminho, projeto, opcoes.porIA);
  if (!alvo || alvo->onde != OndeMora::local)
    throw std::runtime_error("Remover arquivos só é possível em pastas deste aparelho por enquanto.");
  const auto& ligacoes = opcoes.ligacoes;
  std::optional<std::string> chave;
  if (store().pronto()) chave = store().chaveDoDonoDasTarefas();
  const std::optional<std::string> identidade = alvo->identidadeNoCatalogo();
  auto conferir = [this, chave, identidade, resolvido, validar = opcoes.validar, porIA = opcoes.porIA] {
    portao.conferirEdicao();
    if (validar) validar();
    if (!porIA && !portao.escritaAutorizada(resolvido, identidade)) throw SemPermissao(Capacidade::arquivos, resolvido);
    if (chave && store().chaveDoDonoDasTarefas() != *chave) throw ErroDeFormato("account_changed");
    portao.validarEscopoDeEscrita();
    portao.validarAlvoNoEscopo(resolvido, identidade);
  };
  conferir();
  conferirCaminhoSemLinks(resolvido, alvo, ligacoes, conferir);
  EstadoVisto atual = co_await _estadoAtual(resolvido, alvo, ligacoes);
  conferir();
  if (!atual.existia) throw ErroDeEstadoDoArquivo("Arquivo não encontrado: " + resolvido);
  if (opcoes.estadoEsperado) _conferirMesmoEstado(*opcoes.estadoEsperado, atual);
  co_await _aprovarMudanca(resolvido, atual, std::nullopt, opcoes.porIA, alvo, ligacoes);

  auto partes = confinamento::componentesSob(resolvido, alvo->caminho);
  if (!partes || partes->empty()) throw ErroDeEstadoDoArquivo(na_raiz::textoForaDoProjeto(resolvido));
  const std::string nome = partes->back();
  partes->pop_back();
  auto abrir = base::emTrabalhador([raiz = alvo->caminho, pastas = *partes, resolvido] {
    auto d = na_raiz::abrirPasta(raiz, pastas, false, resolvido);
    return d ? std::make_shared<na_raiz::Descritor>(std::move(*d)) : std::shared_ptr<na_raiz::Descritor>();
  });
  std::shared_ptr<na_raiz::Descritor> pasta = co_await std::move(abrir);
  if (!pasta) throw ErroDeEstadoDoArquivo("Arquivo não encontrado: " + resolvido);
  co_await validacaoAntesDaTroca(resolvido, atual, alvo, ligacoes, opcoes.modoPosixEsperado, conferir);
  // No wait between the last check and the unlink.
  if (::unlinkat(pasta->get(), nome.c_str(), 0) != 0) throw std::system_error(errno, std::generic_category(), resolvido);
  conferir();
  co_await portao.anotar(resolvido, "removido");
}

} // namespace zerezi
