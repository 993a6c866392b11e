// Reading project files, and the protocol every write ends in: the file still
// is what the caller saw, nothing passes through a link, the swap is whole.
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "base/texto.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "core/projetos/arquivos_remotos.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kTetoDeLeitura = 409600;

std::string textoMudou() { return t("O arquivo mudou durante a aprovação. Nada foi gravado."); }

namespace remotos = arquivos_remotos;

bool ehSsh(const std::optional<Projeto>& p) { return p && p->onde == OndeMora::ssh; }
bool ehRede(const std::optional<Projeto>& p) { return p && p->onde == OndeMora::rede; }

// The root a local operation works from, and the path's components below it.
struct AlvoLocal {
  std::string raiz;
  std::vector<std::string> componentes;
};

AlvoLocal alvoLocal(const std::string& caminho, const std::optional<Projeto>& projeto) {
  AlvoLocal a;
  std::string absoluto = caminho;
  if (projeto) {
    a.raiz = projeto->caminho;
  } else {
    // Without a project the whole tree is the root: links are refused all the way.
    a.raiz = "/";
    if (absoluto.empty() || absoluto[0] != '/') absoluto = std::filesystem::absolute(absoluto).string();
  }
  auto partes = confinamento::componentesSob(absoluto, a.raiz);
  if (!partes) throw ErroDeEstadoDoArquivo(na_raiz::textoForaDoProjeto(caminho));
  a.componentes = std::move(*partes);
  return a;
}

bool temByteZero(const std::vector<std::uint8_t>& b) { return std::find(b.begin(), b.end(), 0) != b.end(); }

bool utf8Estrito(const std::vector<std::uint8_t>& b) {
  return g_utf8_validate(reinterpret_cast<const char*>(b.data()), static_cast<gssize>(b.size()), nullptr);
}

std::string comoTexto(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

} // namespace

void Projetos::conferirConfinamento(const std::string& caminho, const std::optional<Projeto>& projeto) {
  if (!projeto) return;
  if (projeto->onde != OndeMora::local) return remotos::confinar(caminho, *projeto);
  if (!confinamento::dentroDaRaiz(caminho, projeto->caminho)) throw ErroDeEstadoDoArquivo(na_raiz::textoForaDoProjeto(caminho));
}

base::Tarefa<std::pair<std::string, std::optional<Projeto>>>
Projetos::portaoDeLeitura(std::string caminho, std::optional<Projeto> projeto, bool porIA, Leitura tipo) {
  const auto resolvido = resolver(caminho, projeto, porIA);
  if (porIA) {
    co_await portao.exigir(resolvido);
  } else if (portao.ajuste() == PortaoDeArquivos::Ajuste::negar) {
    throw std::runtime_error(tipo == Leitura::listarOuLer ? "Arquivos bloqueado. Libere em Ajustes → Permissões."
                                                          : "Arquivos bloqueados. Libere em Ajustes → Permissões.");
  }
  auto alvo = resolverProjeto(projeto);
  if ((!alvo || alvo->onde != OndeMora::rede) && !portao.dentroDaCerca(resolvido))
    throw std::runtime_error("Fora das pastas permitidas: " + resolvido);
  conferirConfinamento(resolvido, alvo);
  co_return std::make_pair(resolvido, std::move(alvo));
}

void Projetos::_ordenar(std::vector<ItemArquivo>& itens) {
  // Each name is lower-cased once, not at every comparison: a folder of
  // 20,000 files sorted in about 120 ms on the thread that draws.
  std::vector<std::pair<std::string, std::size_t>> chaves;
  chaves.reserve(itens.size());
  for (std::size_t i = 0; i < itens.size(); ++i) chaves.emplace_back(base::minusculas(itens[i].nome), i);
  std::sort(chaves.begin(), chaves.end(), [&itens](const auto& a, const auto& b) {
    const bool pa = itens[a.second].pasta, pb = itens[b.second].pasta;
    if (pa != pb) return pa;
    return a.first < b.first;
  });
  std::vector<ItemArquivo> ordenados;
  ordenados.reserve(itens.size());
  for (const auto& [_, i] : chaves) ordenados.push_back(std::move(itens[i]));
  itens = std::move(ordenados);
}

base::Tarefa<std::vector<ItemArquivo>> Projetos::listar(std::string caminho, std::optional<Projeto> projeto,
                                                       OpcoesDeAcesso opcoes) {
  auto [resolvido, alvo] = co_await portaoDeLeitura(caminho, projeto, opcoes.porIA, Leitura::listarOuLer);
  if (ehRede(alvo) || ehSsh(alvo)) {
    std::vector<ItemArquivo> remotas;
    if (ehRede(alvo)) {
      auto pedir = remotos::listarRede(remotos::redeDe(opcoes.ligacoes), resolvido, *alvo);
      remotas = co_await std::move(pedir);
    } else {
      auto pedir = remotos::listarSftp(remotos::sftpDe(opcoes.ligacoes), resolvido, *alvo);
      remotas = co_await std::move(pedir);
    }
    _ordenar(remotas);
    co_return remotas;
  }
  auto local = alvoLocal(resolvido, alvo);
  auto trabalho = base::emTrabalhador([local, resolvido] { return na_raiz::listar(local.raiz, local.componentes, resolvido); });
  auto itens = co_await trabalho;
  if (!itens) throw std::runtime_error("Pasta não encontrada: " + resolvido);
  _ordenar(*itens);
  co_return std::move(*itens);
}

base::Tarefa<std::string> Projetos::ler(std::string caminho, std::optional<Projeto> projeto, OpcoesDeAcesso opcoes) {
  auto [resolvido, alvo] = co_await portaoDeLeitura(caminho, projeto, opcoes.porIA, Leitura::listarOuLer);
  auto estado = co_await _estadoAtual(resolvido, alvo, opcoes.ligacoes);
  if (!estado.existia) throw std::runtime_error("Arquivo não encontrado: " + resolvido);
  const bool cortado = estado.bytes.size() > kTetoDeLeitura;
  std::string_view bruto(reinterpret_cast<const char*>(estado.bytes.data()),
                         cortado ? kTetoDeLeitura : estado.bytes.size());
  std::string texto = base::utf8Leniente(bruto);
  if (cortado) texto += "\n\n[... arquivo cortado em 400 KB ...]";
  co_return texto;
}

base::Tarefa<std::vector<std::uint8_t>> Projetos::lerBytes(std::string caminho, std::optional<Projeto> projeto,
                                                          OpcoesDeAcesso opcoes) {
  auto [resolvido, alvo] = co_await portaoDeLeitura(caminho, projeto, opcoes.porIA, Leitura::bytesOuExiste);
  auto estado = co_await _estadoAtual(resolvido, alvo, opcoes.ligacoes);
  if (!estado.existia) throw std::runtime_error("Arquivo não encontrado: " + resolvido);
  co_return std::move(estado.bytes);
}

base::Tarefa<bool> Projetos::existe(std::string caminho, std::optional<Projeto> projeto, OpcoesDeAcesso opcoes) {
  const auto resolvido = resolver(caminho, projeto, opcoes.porIA);
  if (opcoes.porIA) {
    co_await portao.exigir(resolvido);
  } else if (portao.ajuste() == PortaoDeArquivos::Ajuste::negar) {
    throw std::runtime_error("Arquivos bloqueados. Libere em Ajustes → Permissões.");
  }
  auto alvo = resolverProjeto(projeto);
  if (!alvo) throw std::runtime_error("Abra um projeto primeiro.");
  if (alvo->onde != OndeMora::rede && !portao.dentroDaCerca(resolvido))
    throw std::runtime_error("Fora das pastas permitidas: " + resolvido);
  conferirConfinamento(resolvido, alvo);
  co_return co_await _existe(resolvido, *alvo, opcoes.ligacoes);
}

base::Tarefa<bool> Projetos::_existe(std::string caminho, Projeto projeto, Ligacoes ligacoes) {
  if (projeto.onde == OndeMora::rede) {
    auto pedir = remotos::redeDe(ligacoes).existe(caminho);
    co_return co_await std::move(pedir);
  }
  if (projeto.onde == OndeMora::ssh) {
    // A dangling link exists, as on this computer.
    auto pedir = remotos::atributosNoProjeto(remotos::sftpDe(ligacoes), caminho, projeto, true);
    co_return (co_await std::move(pedir)).has_value();
  }
  auto local = alvoLocal(caminho, projeto);
  auto trabalho = base::emTrabalhador([local, caminho] { return na_raiz::existe(local.raiz, local.componentes, caminho); });
  co_return co_await trabalho;
}

base::Tarefa<EstadoVisto> Projetos::_estadoAtual(std::string caminho, std::optional<Projeto> projeto, Ligacoes ligacoes,
                                                 std::optional<std::size_t> maxBytes) {
  auto grande = textoMudou();
  if (ehRede(projeto)) {
    auto ler = remotos::estadoRede(remotos::redeDe(ligacoes), caminho, maxBytes, grande);
    co_return co_await std::move(ler);
  }
  if (ehSsh(projeto)) {
    auto ler = remotos::estadoSftp(remotos::sftpDe(ligacoes), caminho, *projeto, maxBytes, grande);
    co_return co_await std::move(ler);
  }
  auto local = alvoLocal(caminho, projeto);
  auto trabalho = base::emTrabalhador([local, caminho, maxBytes, grande] {
    return na_raiz::lerEstado(local.raiz, local.componentes, maxBytes, caminho, grande);
  });
  co_return co_await trabalho;
}

// ---- safe replacement ----

void Projetos::_conferirMesmoEstado(const EstadoVisto& esperado, const EstadoVisto& atual) {
  if (!(esperado == atual)) throw ErroDeEstadoDoArquivo(textoMudou());
}

void Projetos::conferirCaminhoSemLinks(const std::string& caminho, const std::optional<Projeto>& projeto,
                                       const Ligacoes& ligacoes, const std::function<void()>& validar) const {
  if (validar) validar();
  if (projeto && projeto->onde == OndeMora::rede) return;
  if (projeto && projeto->onde == OndeMora::ssh) {
    if (!ligacoes.sftp) throw ErroDeEstadoDoArquivo(t("Sem conexão com o servidor."));
    throw std::logic_error("SSH paths are checked with conferirSemLinks");
  }
  std::filesystem::path atual = std::filesystem::absolute(caminho).lexically_normal();
  for (;;) {
    struct stat st {};
    const bool existe = ::lstat(atual.c_str(), &st) == 0;
    if (validar) validar();
    if (existe && S_ISLNK(st.st_mode) && !aliasSistemaVerificado())
      throw ErroDeEstadoDoArquivo(t("Checkpoint bloqueado: caminho com link simbólico."));
    auto pai = atual.parent_path();
    if (pai == atual || pai.empty()) return;
    atual = pai;
  }
}

base::Tarefa<void> Projetos::conferirSemLinks(std::string caminho, std::optional<Projeto> projeto, Ligacoes ligacoes,
                                              std::function<void()> validar) {
  if (!ehSsh(projeto)) co_return conferirCaminhoSemLinks(caminho, projeto, ligacoes, validar);
  if (validar) validar();
  if (!ligacoes.sftp) throw ErroDeEstadoDoArquivo(t("Sem conexão com o servidor."));
  try {
    auto conferir = remotos::atributosNoProjeto(*ligacoes.sftp, caminho, *projeto, false, validar);
    co_await std::move(conferir);
  } catch (const ErroDeEstadoDoArquivo& e) {
    if (std::string(e.what()).rfind(na_raiz::textoDeLink(""), 0) != 0) throw;
    throw ErroDeEstadoDoArquivo(t("Checkpoint bloqueado: caminho com link simbólico."));
  }
}

base::Tarefa<void> Projetos::_conferirEstadoEsperado(std::string caminho, EstadoVisto esperado,
                                                     std::optional<Projeto> projeto, Ligacoes ligacoes) {
  portao.conferirEdicao();
  co_await conferirSemLinks(caminho, projeto, ligacoes, portao.conferirEdicao);
  portao.conferirEdicao();
  auto atual = co_await _estadoAtual(caminho, projeto, ligacoes, esperado.bytes.size());
  portao.conferirEdicao();
  _conferirMesmoEstado(esperado, atual);
}

base::Tarefa<void> Projetos::_conferirQueChegou(std::string caminho, std::optional<Projeto> projeto,
                                                Ligacoes ligacoes) {
  if (!projeto) co_return;
  bool chegou = true;
  try {
    chegou = co_await _existe(caminho, *projeto, ligacoes);
  } catch (const std::exception&) {
    // Only a clear "not there" fails the write; a question that failed does not.
  }
  if (!chegou)
    throw std::runtime_error("A gravação não chegou ao destino: " + caminho +
                             ". O arquivo não está lá depois de gravar — nada foi criado.");
}

base::Tarefa<void> Projetos::validacaoAntesDaTroca(std::string caminho, std::optional<EstadoVisto> esperado,
                                                   std::optional<Projeto> projeto, Ligacoes ligacoes,
                                                   std::optional<int> modoEsperado, std::function<void()> conferir) {
  conferir();
  if (modoEsperado) {
    std::optional<int> modo;
    if (ehSsh(projeto)) {
      auto pedir = remotos::atributosNoProjeto(remotos::sftpDe(ligacoes), caminho, *projeto, false);
      const auto atributos = co_await std::move(pedir);
      if (atributos) modo = atributos->modo;
    } else if (!ehRede(projeto)) {
      auto local = alvoLocal(caminho, projeto);
      auto trabalho = base::emTrabalhador([local, caminho] { return na_raiz::modo(local.raiz, local.componentes, caminho); });
      modo = co_await trabalho;
    }
    conferir();
    if (!modo || (*modo & 0777) != *modoEsperado) throw ErroDeEstadoDoArquivo("checkpoint_mode_changed");
  }
  if (esperado) {
    co_await _conferirEstadoEsperado(caminho, *esperado, projeto, ligacoes);
  } else if (ehSsh(projeto)) {
    // Over SFTP the rename follows a link the folder may hold: none may be there.
    co_await conferirSemLinks(caminho, projeto, ligacoes, conferir);
  }
  conferir();
}

base::Tarefa<void> Projetos::_gravarBytes(std::string caminho, std::vector<std::uint8_t> bytes,
                                          std::optional<EstadoVisto> esperado, std::optional<Projeto> projeto,
                                          Ligacoes ligacoes, OpcoesDeTroca opcoes) {
  std::optional<std::string> chave;
  if (esperado && store().pronto()) chave = store().chaveDoDonoDasTarefas();
  std::optional<std::string> identidade;
  if (projeto) identidade = projeto->identidadeNoCatalogo();
  auto conferir = [this, chave, identidade, caminho, validarEscrita = opcoes.validarEscrita] {
    portao.conferirEdicao();
    if (validarEscrita) validarEscrita();
    if (chave && store().chaveDoDonoDasTarefas() != *chave) throw ErroDeFormato("account_changed");
    portao.validarEscopoDeEscrita();
    portao.validarAlvoNoEscopo(caminho, identidade);
  };
  conferir();
  if (opcoes.modoPosix && (*opcoes.modoPosix < 0 || *opcoes.modoPosix > 0777))
    throw std::invalid_argument("modoPosix fora de 0..511");
  if (ehRede(projeto)) {
    auto& rede = remotos::redeDe(ligacoes);
    co_await validacaoAntesDaTroca(caminho, esperado, projeto, ligacoes, opcoes.modoPosixEsperado, conferir);
    auto enviar = rede.gravarBytes(caminho, std::move(bytes));
    co_await std::move(enviar);
    conferir();
    co_return;
  }
  if (ehSsh(projeto)) {
    auto gravar = gravarPorSftp(caminho, std::move(bytes), esperado, *projeto, ligacoes, opcoes, conferir);
    co_await std::move(gravar);
    co_return;
  }

  auto local = alvoLocal(caminho, projeto);
  auto abrir = base::emTrabalhador([local, caminho] {
    return std::make_shared<na_raiz::Escrita>(local.raiz, local.componentes, caminho);
  });
  std::shared_ptr<na_raiz::Escrita> escrita = co_await abrir;
  conferir();
  // A replaced file keeps its permission bits unless the caller names others.
  std::optional<int> modo = opcoes.modoPosix ? opcoes.modoPosix : escrita->modoAtual();
  auto escrever = base::emTrabalhador([escrita, bytes = std::move(bytes), modo] { escrita->escrever(bytes, modo); });
  co_await escrever;
  conferir();
  co_await validacaoAntesDaTroca(caminho, esperado, projeto, ligacoes, opcoes.modoPosixEsperado, conferir);
  // No wait between the last check and the rename.
  escrita->trocar();
  conferir();
}

base::Tarefa<void> Projetos::gravarPorSftp(std::string caminho, std::vector<std::uint8_t> bytes,
                                           std::optional<EstadoVisto> esperado, Projeto projeto, Ligacoes ligacoes,
                                           OpcoesDeTroca opcoes, std::function<void()> conferir) {
  auto& sftp = remotos::sftpDe(ligacoes);
  const auto barra = caminho.find_last_of(remotos::estiloWindows(projeto) ? "/\\" : "/");
  const std::string pai = barra == std::string::npos ? std::string() : caminho.substr(0, barra == 0 ? 1 : barra);
  if (!pai.empty() && pai != caminho) {
    auto niveis = remotos::criarNiveis(sftp, pai, projeto, conferir);
    co_await std::move(niveis);
  }
  // A replaced file keeps its permission bits unless the caller names others.
  std::optional<int> modo = opcoes.modoPosix;
  if (!modo) {
    auto pedir = remotos::atributosNoProjeto(sftp, caminho, projeto, false, conferir);
    const auto atributos = co_await std::move(pedir);
    if (atributos) modo = atributos->modo;
  }
  const std::string temporario = remotos::temporarioDe(caminho);
  std::exception_ptr falha;
  bool trocado = false;
  try {
    conferir();
    auto criar = sftp.criarExclusivo(temporario, std::move(bytes), modo);
    co_await std::move(criar);
    conferir();
    co_await validacaoAntesDaTroca(caminho, esperado, projeto, ligacoes, opcoes.modoPosixEsperado, conferir);
    // No wait between the last check and the rename request.
    auto trocar = sftp.renomear(temporario, caminho);
    co_await std::move(trocar);
    trocado = true;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    if (!trocado) {
      try {
        auto apagar = sftp.remover(temporario);
        co_await std::move(apagar);
      } catch (const std::exception&) {
        // The first failure is the one the person needs to read.
      }
    }
    std::rethrow_exception(falha);
  }
  conferir();
}

base::Tarefa<void> Projetos::_aprovarMudanca(std::string caminho, EstadoVisto atual,
                                             std::optional<std::vector<std::uint8_t>> novos, bool porIA,
                                             std::optional<Projeto> projeto, Ligacoes ligacoes) {
  portao.conferirEdicao();
  if (!porIA || !store().pronto() || !store().aprovarAntesDeGravar()) co_return;
  const auto chave = store().chaveDoDonoDasTarefas();
  co_await conferirSemLinks(caminho, projeto, ligacoes);

  const std::vector<std::uint8_t> depois = novos ? *novos : std::vector<std::uint8_t>{};
  std::string resumo;
  if (!novos) resumo = std::string(t("Remover arquivo")) + "\n";
  if (temByteZero(atual.bytes) || temByteZero(depois) || !utf8Estrito(atual.bytes) || !utf8Estrito(depois)) {
    resumo += std::string(t("Arquivo binário")) + " · " + std::to_string(atual.bytes.size()) + " → " +
              std::to_string(depois.size()) + " bytes";
  } else {
    resumo += portao.resumirDiferenca(comoTexto(atual.bytes), comoTexto(depois));
  }
  co_await portao.aprovarEdicao(caminho, resumo);
  portao.conferirEdicao();
  if (store().chaveDoDonoDasTarefas() != chave) throw ErroDeFormato("account_changed");
  co_await conferirSemLinks(caminho, projeto, ligacoes);
  auto agora = co_await _estadoAtual(caminho, projeto, ligacoes, atual.bytes.size());
  if (store().chaveDoDonoDasTarefas() != chave) throw ErroDeFormato("account_changed");
  portao.conferirEdicao();
  _conferirMesmoEstado(atual, agora);
}

} // namespace zerezi
