// Changes to a project's structure: new folders and files, moves, renames
// and the project trash, on this computer, over SFTP and on another
// device's shared folder. Every path is confined to the project before
// anything is asked of a server; locally the folders are reached from the
// root without following links, and the move refuses a taken destination in
// the rename itself, so nothing that appears there meanwhile is overwritten.
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr const char* kPastaDaLixeira = ".zerezi-trash";

bool estruturaWindows(const Projeto& projeto) { return caminhoPareceWindows(projeto.caminho); }

char estruturaSeparador(const Projeto& projeto) { return estruturaWindows(projeto) ? '\\' : '/'; }

std::string estruturaUltimo(const std::string& caminho, const Projeto& projeto) {
  const auto i = estruturaWindows(projeto) ? caminho.find_last_of("\\/") : caminho.find_last_of('/');
  return i == std::string::npos ? caminho : caminho.substr(i + 1);
}

[[noreturn]] void estruturaSemRede() { throw std::runtime_error(t("Sem ligação com o outro aparelho.")); }
[[noreturn]] void estruturaSemSftp() { throw std::runtime_error(t("Sem conexão com o servidor.")); }

ClienteDePasta& estruturaRede(const Ligacoes& l) {
  if (!l.rede) estruturaSemRede();
  return *l.rede;
}

ClienteSftp& estruturaSftp(const Ligacoes& l) {
  if (!l.sftp) estruturaSemSftp();
  return *l.sftp;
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
  if (!dir) throw std::runtime_error(t("A pasta de destino não existe mais."));
  return {std::move(*dir), partes->back()};
}

[[noreturn]] void estruturaFalhou(const std::string& caminho, int erro) {
  throw std::runtime_error("Não consegui mudar " + caminho + ": " + std::strerror(erro));
}

// What the server says of a path; none when nothing is there.
base::Tarefa<std::optional<AtributosSftp>> estruturaAtributos(ClienteSftp& sftp, std::string caminho) {
  try {
    auto pedir = sftp.atributosSemSeguir(caminho);
    co_return co_await std::move(pedir);
  } catch (const ErroSftp& e) {
    if (e.status() != ErroSftp::kSemArquivo) throw;
  }
  co_return std::nullopt;
}

// The folders from the root down to `caminho` on an SSH host: a link on the
// way is refused, a missing level ends the walk (or is made when `criar`).
base::Tarefa<void> estruturaNiveisSftp(ClienteSftp& sftp, std::string raiz, std::string caminho, bool criar) {
  auto partes = confinamento::componentesSob(caminho, raiz);
  if (!partes) throw ErroDeEstadoDoArquivo(na_raiz::textoForaDoProjeto(caminho));
  std::string atual = raiz;
  for (std::size_t i = 0; i < partes->size(); ++i) {
    atual += (atual.ends_with('/') ? "" : "/") + (*partes)[i];
    auto pedir = estruturaAtributos(sftp, atual);
    const auto a = co_await std::move(pedir);
    if (a && a->link()) throw ErroDeEstadoDoArquivo(na_raiz::textoDeLink(caminho));
    if (a) continue;
    if (!criar) co_return;
    auto fazer = sftp.criarPasta(atual);
    co_await std::move(fazer);
  }
}

} // namespace

std::string Projetos::validarNome(const std::string& nome) {
  const std::string aparado = base::aparar(nome);
  if (aparado.empty() || aparado == "." || aparado == "..") throw std::runtime_error(t("Digite um nome válido."));
  for (unsigned char c : aparado)
    if (c == '/' || c == '\\' || c < 32 || c == 127)
      throw std::runtime_error(t("Use somente o nome, sem /, \\ ou caracteres de controle."));
  return aparado;
}

std::string Projetos::_normalizarNoProjeto(const std::string& caminho, const Projeto& projeto) {
  return resolverCaminhoDoProjeto(caminho, projeto.caminho);
}

bool Projetos::_mesmoCaminho(const std::string& a, const std::string& b, const Projeto& projeto) {
  std::string x = _normalizarNoProjeto(a, projeto);
  std::string y = _normalizarNoProjeto(b, projeto);
  if (estruturaWindows(projeto)) return base::minusculas(x) == base::minusculas(y);
  return x == y;
}

bool Projetos::_dentroDoProjeto(const std::string& caminho, const Projeto& projeto) {
  if (projeto.caminho.empty()) return false;
  std::string raiz = _normalizarNoProjeto(projeto.caminho, projeto);
  std::string c = _normalizarNoProjeto(caminho, projeto);
  if (estruturaWindows(projeto)) {
    raiz = base::minusculas(raiz);
    c = base::minusculas(c);
  }
  if (c == raiz) return true;
  const char sep = estruturaSeparador(projeto);
  const std::string prefixo = raiz.ends_with(sep) ? raiz : raiz + sep;
  return c.starts_with(prefixo);
}

void Projetos::_exigirCaminhoDoProjeto(const std::string& caminho, const Projeto& projeto, bool raizPermitida) {
  if (caminho.find('\0') != std::string::npos || !_dentroDoProjeto(caminho, projeto))
    throw std::runtime_error(t("A operação precisa ficar dentro do projeto."));
  if (!raizPermitida && _mesmoCaminho(caminho, projeto.caminho, projeto))
    throw std::runtime_error(t("A pasta raiz do projeto é protegida."));
}

void Projetos::_exigirEscritaDaPessoa(const std::string& acao) const {
  if (portao.ajuste() != PortaoDeArquivos::Ajuste::permitir)
    throw std::runtime_error(std::string(t(acao)) + t(" precisa de permissão de arquivos liberada."));
}

std::string Projetos::caminhoFilho(const std::string& pai, const std::string& nome,
                                   const std::optional<Projeto>& projeto) const {
  const auto alvo = resolverProjeto(projeto);
  if (!alvo) throw std::runtime_error(t("Abra um projeto primeiro."));
  const std::string base = _normalizarNoProjeto(pai, *alvo);
  const char sep = estruturaSeparador(*alvo);
  const std::string filho = _normalizarNoProjeto((base.ends_with(sep) ? base : base + sep) + validarNome(nome), *alvo);
  _exigirCaminhoDoProjeto(filho, *alvo, false);
  return filho;
}

std::string Projetos::pastaPai(const std::string& caminho, const std::optional<Projeto>& projeto) const {
  const auto alvo = resolverProjeto(projeto);
  if (!alvo) throw std::runtime_error(t("Abra um projeto primeiro."));
  const std::string c = _normalizarNoProjeto(caminho, *alvo);
  _exigirCaminhoDoProjeto(c, *alvo);
  const auto i = estruturaWindows(*alvo) ? c.find_last_of("\\/") : c.find_last_of('/');
  if (i == std::string::npos) return c;
  if (i == 0) return c.substr(0, 1);
  // "C:\a" has "C:\" for its parent.
  if (estruturaWindows(*alvo) && i == 2 && c[1] == ':') return c.substr(0, 3);
  return c.substr(0, i);
}

// Whether anything is there, on the project's own kind of folder; a link on
// the way is refused.
static base::Tarefa<bool> existeNaEstrutura(Projetos& p, std::string caminho, Projeto projeto, Ligacoes ligacoes) {
  if (projeto.onde == OndeMora::rede) {
    auto pedir = estruturaRede(ligacoes).existe(caminho);
    co_return co_await std::move(pedir);
  }
  if (projeto.onde == OndeMora::ssh) {
    auto& sftp = estruturaSftp(ligacoes);
    auto niveis = estruturaNiveisSftp(sftp, projeto.caminho, caminho, false);
    co_await std::move(niveis);
    auto pedir = estruturaAtributos(sftp, caminho);
    const std::optional<AtributosSftp> a = co_await std::move(pedir);
    co_return a.has_value();
  }
  auto local = p._existe(caminho, projeto, ligacoes);
  co_return co_await std::move(local);
}

// Refuses a path through a link on this computer or an SSH host; on
// another device's folder its server decides.
static base::Tarefa<void> semLinksNaEstrutura(Projetos& p, std::string caminho, Projeto projeto, Ligacoes ligacoes) {
  if (projeto.onde == OndeMora::ssh) {
    auto niveis = estruturaNiveisSftp(estruturaSftp(ligacoes), projeto.caminho, caminho, false);
    co_await std::move(niveis);
  } else if (projeto.onde == OndeMora::local) {
    p.conferirCaminhoSemLinks(caminho, projeto, ligacoes);
  }
}

base::Tarefa<void> Projetos::_criarDiretorio(std::string caminho, Projeto projeto, Ligacoes ligacoes) {
  portao.conferirEdicao();
  if (projeto.onde == OndeMora::rede) {
    auto criar = estruturaRede(ligacoes).criarPasta(caminho);
    co_await std::move(criar);
    co_return;
  }
  if (projeto.onde == OndeMora::ssh) {
    auto& sftp = estruturaSftp(ligacoes);
    auto niveis = estruturaNiveisSftp(sftp, projeto.caminho, caminho, true);
    co_await std::move(niveis);
    auto ver = estruturaAtributos(sftp, caminho);
    const auto a = co_await std::move(ver);
    if (!a || !a->pasta())
      throw std::runtime_error(std::string(t("Não consegui criar a pasta no servidor: ")) + caminho + ". " +
                               t("Confira a permissão de escrita nesse caminho."));
    co_return;
  }
  auto criar = base::emTrabalhador([raiz = projeto.caminho, caminho] {
    auto lugar = estruturaLugar(raiz, caminho, true);
    if (::mkdirat(lugar.pasta.get(), lugar.nome.c_str(), 0777) != 0) {
      if (errno == EEXIST) throw std::runtime_error(t("Já existe um item com esse nome."));
      estruturaFalhou(caminho, errno);
    }
  });
  co_await std::move(criar);
}

base::Tarefa<ItemArquivo> Projetos::mover(ItemArquivo item, std::string destino, std::optional<Projeto> projeto,
                                          OpcoesDeEstrutura opcoes) {
  const auto alvo = resolverProjeto(projeto);
  if (!alvo) throw std::runtime_error(t("Abra um projeto primeiro."));
  _exigirEscritaDaPessoa("Mover item");
  const auto& ligacoes = opcoes.ligacoes;
  const std::string origem = _normalizarNoProjeto(item.caminho, *alvo);
  const std::string novo = _normalizarNoProjeto(destino, *alvo);
  if (opcoes.porIA) {
    co_await portao.exigir(origem);
    conferirConfinamento(origem, alvo);
    conferirConfinamento(novo, alvo);
  }
  _exigirCaminhoDoProjeto(origem, *alvo, false);
  _exigirCaminhoDoProjeto(novo, *alvo, false);
  if (_mesmoCaminho(origem, novo, *alvo)) co_return item;
  {
    Projeto comoPasta = *alvo;
    comoPasta.caminho = origem;
    if (_dentroDoProjeto(novo, comoPasta))
      throw std::runtime_error(t("Uma pasta não pode ser movida para dentro dela mesma."));
  }
  const std::string identidade = alvo->identidadeNoCatalogo();
  auto conferir = [this, origem, novo, identidade] {
    portao.conferirEdicao();
    portao.validarEscopoDeEscrita();
    portao.validarAlvoNoEscopo(origem, identidade);
    portao.validarAlvoNoEscopo(novo, identidade);
  };
  conferir();
  auto semLinksNaOrigem = semLinksNaEstrutura(*this, origem, *alvo, ligacoes);
  co_await std::move(semLinksNaOrigem);
  auto semLinksNoDestino = semLinksNaEstrutura(*this, novo, *alvo, ligacoes);
  co_await std::move(semLinksNoDestino);
  auto haOrigem = existeNaEstrutura(*this, origem, *alvo, ligacoes);
  if (!co_await std::move(haOrigem)) throw std::runtime_error(t("O item não existe mais. Recarregue o projeto."));
  auto haDestino = existeNaEstrutura(*this, novo, *alvo, ligacoes);
  if (co_await std::move(haDestino)) throw std::runtime_error(t("Já existe um item com esse nome no destino."));
  auto haPai = existeNaEstrutura(*this, pastaPai(novo, alvo), *alvo, ligacoes);
  if (!co_await std::move(haPai)) throw std::runtime_error(t("A pasta de destino não existe mais."));
  if (alvo->onde != OndeMora::rede && (!portao.dentroDaCerca(origem) || !portao.dentroDaCerca(novo)))
    throw std::runtime_error(t("A operação saiu das pastas permitidas."));
  conferir();
  if (opcoes.porIA && store().pronto() && store().aprovarAntesDeGravar()) {
    co_await portao.aprovarEdicao(origem, std::string(t("Mover para")) + " " + novo);
    conferir();
  }
  if (alvo->onde == OndeMora::rede) {
    auto mudar = estruturaRede(ligacoes).mover(origem, novo);
    co_await std::move(mudar);
  } else if (alvo->onde == OndeMora::ssh) {
    auto mudar = estruturaSftp(ligacoes).moverSemSubstituir(origem, novo);
    co_await std::move(mudar);
  } else {
    auto renomear = base::emTrabalhador([raiz = alvo->caminho, origem, novo] {
      auto de = estruturaLugar(raiz, origem, false);
      auto para = estruturaLugar(raiz, novo, false);
      if (::renameat2(de.pasta.get(), de.nome.c_str(), para.pasta.get(), para.nome.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) throw std::runtime_error(t("Já existe um item com esse nome no destino."));
        if (errno == ENOENT) throw std::runtime_error(t("O item não existe mais. Recarregue o projeto."));
        if (errno == EINVAL) throw std::runtime_error(t("Uma pasta não pode ser movida para dentro dela mesma."));
        estruturaFalhou(origem, errno);
      }
    });
    co_await std::move(renomear);
  }
  co_await portao.anotar(origem + " → " + novo, "movido");
  co_return ItemArquivo{.nome = estruturaUltimo(novo, *alvo), .caminho = novo, .pasta = item.pasta,
                        .tamanho = item.tamanho};
}

base::Tarefa<ItemArquivo> Projetos::renomear(ItemArquivo item, std::string novoNome, std::optional<Projeto> projeto,
                                             OpcoesDeEstrutura opcoes) {
  if (!resolverProjeto(projeto)) throw std::runtime_error(t("Abra um projeto primeiro."));
  const std::string destino = caminhoFilho(pastaPai(item.caminho, projeto), novoNome, projeto);
  auto mudar = mover(std::move(item), destino, std::move(projeto), std::move(opcoes));
  ItemArquivo movido = co_await std::move(mudar);
  co_return movido;
}

base::Tarefa<std::string> Projetos::moverParaLixeira(ItemArquivo item, std::optional<Projeto> projeto,
                                                     OpcoesDeEstrutura opcoes) {
  const auto alvo = resolverProjeto(projeto);
  if (!alvo) throw std::runtime_error(t("Abra um projeto primeiro."));
  _exigirEscritaDaPessoa("Excluir item");
  _exigirCaminhoDoProjeto(item.caminho, *alvo, false);
  const std::string lixeira = caminhoFilho(alvo->caminho, kPastaDaLixeira, alvo);
  auto haLixeira = existeNaEstrutura(*this, lixeira, *alvo, opcoes.ligacoes);
  if (!co_await std::move(haLixeira)) {
    auto criar = _criarDiretorio(lixeira, *alvo, opcoes.ligacoes);
    co_await std::move(criar);
  }
  const std::string nome = estruturaUltimo(_normalizarNoProjeto(item.caminho, *alvo), *alvo);
  std::string entrada = caminhoFilho(lixeira, std::to_string(g_get_real_time()) + "-" + nome, alvo);
  for (int n = 1;; ++n) {
    auto ocupada = existeNaEstrutura(*this, entrada, *alvo, opcoes.ligacoes);
    if (!co_await std::move(ocupada)) break;
    entrada = caminhoFilho(lixeira, std::to_string(g_get_real_time()) + "-" + std::to_string(n) + "-" + nome, alvo);
  }
  auto mudar = mover(std::move(item), entrada, alvo, std::move(opcoes));
  co_await std::move(mudar);
  co_return entrada;
}

// A new folder or an empty file at `pai`/`nome`.
static base::Tarefa<ItemArquivo> criarNaEstrutura(Projetos& p, std::string pai, std::string nome,
                                                   std::optional<Projeto> projeto, OpcoesDeEstrutura opcoes,
                                                   bool pasta) {
  const auto alvo = p.resolverProjeto(projeto);
  if (!alvo) throw std::runtime_error(t("Abra um projeto primeiro."));
  p._exigirEscritaDaPessoa(pasta ? "Criar pasta" : "Criar arquivo");
  const auto& ligacoes = opcoes.ligacoes;
  const std::string novo = p.caminhoFilho(pai, nome, alvo);
  if (opcoes.porIA) co_await p.portao.exigir(novo);
  const std::string identidade = alvo->identidadeNoCatalogo();
  auto conferir = [&p, novo, identidade] {
    p.portao.conferirEdicao();
    p.portao.validarEscopoDeEscrita();
    p.portao.validarAlvoNoEscopo(novo, identidade);
  };
  conferir();
  auto semLinks = semLinksNaEstrutura(p, novo, *alvo, ligacoes);
  co_await std::move(semLinks);
  auto ha = existeNaEstrutura(p, novo, *alvo, ligacoes);
  if (co_await std::move(ha)) throw std::runtime_error(t("Já existe um item com esse nome."));
  if (alvo->onde != OndeMora::rede && !p.portao.dentroDaCerca(novo))
    throw std::runtime_error(std::string(t("Fora das pastas permitidas: ")) + novo);
  conferir();
  if (pasta) {
    auto criar = p._criarDiretorio(novo, *alvo, ligacoes);
    co_await std::move(criar);
  } else if (alvo->onde == OndeMora::rede) {
    auto criar = estruturaRede(ligacoes).criarArquivo(novo);
    co_await std::move(criar);
  } else if (alvo->onde == OndeMora::ssh) {
    auto criar = estruturaSftp(ligacoes).criarExclusivo(novo, {}, std::nullopt);
    co_await std::move(criar);
  } else {
    auto criar = base::emTrabalhador([raiz = alvo->caminho, novo] {
      auto lugar = estruturaLugar(raiz, novo, false);
      const int fd = ::openat(lugar.pasta.get(), lugar.nome.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) throw std::runtime_error(t("Já existe um item com esse nome."));
        estruturaFalhou(novo, errno);
      }
      ::close(fd);
    });
    co_await std::move(criar);
  }
  co_await p.portao.anotar(novo, "criado");
  co_return ItemArquivo{.nome = Projetos::validarNome(nome), .caminho = novo, .pasta = pasta, .tamanho = 0};
}

base::Tarefa<ItemArquivo> Projetos::criarPasta(std::string pai, std::string nome, std::optional<Projeto> projeto,
                                               OpcoesDeEstrutura opcoes) {
  return criarNaEstrutura(*this, std::move(pai), std::move(nome), std::move(projeto), std::move(opcoes), true);
}

base::Tarefa<ItemArquivo> Projetos::criarArquivo(std::string pai, std::string nome, std::optional<Projeto> projeto,
                                                 OpcoesDeEstrutura opcoes) {
  return criarNaEstrutura(*this, std::move(pai), std::move(nome), std::move(projeto), std::move(opcoes), false);
}

} // namespace zerezi
