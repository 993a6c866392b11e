#include "core/projetos/arquivos_remotos.hpp"

#include <glib.h>
#include <unistd.h>

#include <exception>
#include <limits>
#include <stdexcept>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/projetos/acesso_na_raiz.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi::arquivos_remotos {

namespace {

bool remotosComecaComUnidade(const std::string& c) {
  return c.size() >= 3 && g_ascii_isalpha(c[0]) && c[1] == ':' && (c[2] == '\\' || c[2] == '/');
}

// The paths from just below the root down to `caminho`, each one level deeper.
std::vector<std::string> remotosNiveisAbaixoDaRaiz(const std::string& caminho, const Projeto& projeto) {
  const bool windows = estiloWindows(projeto);
  auto abaixo = confinamento::componentesSobNoEstilo(caminho, projeto.caminho, windows);
  if (!abaixo) throw ErroDeEstadoDoArquivo(na_raiz::textoForaDoProjeto(caminho));
  std::string nivel = projeto.caminho;
  while (nivel.size() > 1 && (nivel.back() == '/' || (windows && nivel.back() == '\\'))) nivel.pop_back();
  std::vector<std::string> niveis;
  for (const auto& parte : *abaixo) {
    nivel = juntar(nivel, parte);
    niveis.push_back(nivel);
  }
  return niveis;
}

bool remotosSemArquivo(const ErroSftp& e) { return e.status() == ErroSftp::kSemArquivo; }

// The folder client says "not found" in the person's words; a listing calls it a folder.
bool remotosNaoAchou(const ErroDePasta& e) { return e.mensagem().rfind("Não achei esse arquivo", 0) == 0; }

} // namespace

bool estiloWindows(const Projeto& projeto) {
  return remotosComecaComUnidade(projeto.caminho) || projeto.caminho.find('\\') != std::string::npos;
}

bool nomeSeguro(const std::string& nome) {
  if (nome.empty() || nome == "." || nome == "..") return false;
  return nome.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string juntar(const std::string& pasta, const std::string& nome) {
  if (pasta.empty()) return nome;
  return pasta.back() == '/' ? pasta + nome : pasta + "/" + nome;
}

void confinar(const std::string& caminho, const Projeto& projeto) {
  if (!confinamento::componentesSobNoEstilo(caminho, projeto.caminho, estiloWindows(projeto)))
    throw ErroDeEstadoDoArquivo(na_raiz::textoForaDoProjeto(caminho));
}

ClienteSftp& sftpDe(const Ligacoes& ligacoes) {
  if (!ligacoes.sftp) throw std::runtime_error("Sem conexão com o servidor.");
  return *ligacoes.sftp;
}

ClienteDePasta& redeDe(const Ligacoes& ligacoes) {
  if (!ligacoes.rede) throw std::runtime_error("Sem ligação com o outro aparelho.");
  return *ligacoes.rede;
}

base::Tarefa<std::optional<AtributosSftp>> atributosNoProjeto(ClienteSftp& sftp, std::string caminho,
                                                              const Projeto& projeto, bool finalPodeSerLink,
                                                              std::function<void()> validar) {
  const auto niveis = remotosNiveisAbaixoDaRaiz(caminho, projeto);
  // The root itself was chosen by the person and may be reached through a link.
  std::optional<AtributosSftp> ultimo;
  if (niveis.empty()) {
    try {
      auto pedir = sftp.atributosSemSeguir(caminho);
      ultimo = co_await std::move(pedir);
    } catch (const ErroSftp& e) {
      if (!remotosSemArquivo(e)) throw;
    }
    if (validar) validar();
    co_return ultimo;
  }
  for (std::size_t i = 0; i < niveis.size(); ++i) {
    std::optional<AtributosSftp> a;
    try {
      auto pedir = sftp.atributosSemSeguir(niveis[i]);
      a = co_await std::move(pedir);
    } catch (const ErroSftp& e) {
      if (!remotosSemArquivo(e)) throw;
    }
    if (validar) validar();
    // Below a missing level nothing is there either.
    if (!a) co_return std::nullopt;
    const bool final = i + 1 == niveis.size();
    if (a->link() && !(final && finalPodeSerLink)) throw ErroDeEstadoDoArquivo(na_raiz::textoDeLink(caminho));
    if (!final && !a->pasta()) co_return std::nullopt;
    ultimo = a;
  }
  co_return ultimo;
}

base::Tarefa<std::vector<ItemArquivo>> listarSftp(ClienteSftp& sftp, std::string pasta, Projeto projeto) {
  auto conferir = atributosNoProjeto(sftp, pasta, projeto, false);
  const auto atributos = co_await std::move(conferir);
  if (!atributos || !atributos->pasta()) throw std::runtime_error("Pasta não encontrada: " + pasta);
  auto pedir = sftp.listar(pasta);
  const auto entradas = co_await std::move(pedir);
  std::vector<ItemArquivo> itens;
  for (const auto& e : entradas) {
    // A name the server made up to climb out of the folder is no entry of it.
    if (!nomeSeguro(e.nome)) continue;
    ItemArquivo item{.nome = e.nome, .caminho = juntar(pasta, e.nome)};
    if (e.atributos) {
      item.pasta = e.atributos->pasta();
      if (!item.pasta && e.atributos->tamanho) item.tamanho = static_cast<std::int64_t>(*e.atributos->tamanho);
    }
    itens.push_back(std::move(item));
  }
  co_return itens;
}

base::Tarefa<std::vector<ItemArquivo>> listarRede(ClienteDePasta& rede, std::string pasta, Projeto projeto) {
  std::vector<ItemArquivo> recebidos;
  std::exception_ptr falha;
  bool naoAchou = false;
  try {
    auto pedir = rede.listar(pasta);
    recebidos = co_await std::move(pedir);
  } catch (const ErroDePasta& e) {
    falha = std::current_exception();
    naoAchou = remotosNaoAchou(e);
  }
  if (falha) {
    // Some devices answer a missing folder with a server error: ask plainly.
    if (!naoAchou) {
      try {
        auto perguntar = rede.existe(pasta);
        naoAchou = !co_await std::move(perguntar);
      } catch (const std::exception&) {
        // The first failure says more.
      }
    }
    if (naoAchou) throw std::runtime_error("Pasta não encontrada: " + pasta);
    std::rethrow_exception(falha);
  }
  std::vector<ItemArquivo> itens;
  for (auto& item : recebidos) {
    // The other device names its entries; only those of this very folder are kept.
    if (!nomeSeguro(item.nome) || item.caminho != juntar(pasta, item.nome)) continue;
    if (!confinamento::componentesSobNoEstilo(item.caminho, projeto.caminho, estiloWindows(projeto))) continue;
    if (item.pasta) item.tamanho = 0;
    itens.push_back(std::move(item));
  }
  co_return itens;
}

base::Tarefa<EstadoVisto> estadoSftp(ClienteSftp& sftp, std::string caminho, Projeto projeto,
                                     std::optional<std::size_t> maxBytes, std::string grandeDemais) {
  auto conferir = atributosNoProjeto(sftp, caminho, projeto, false);
  const auto atributos = co_await std::move(conferir);
  // A folder is not a file.
  if (!atributos || atributos->pasta()) co_return EstadoVisto{};
  if (maxBytes && atributos->tamanho && *atributos->tamanho > *maxBytes) throw ErroDeEstadoDoArquivo(grandeDemais);
  const std::size_t pedido = maxBytes ? *maxBytes + 1 : std::numeric_limits<std::size_t>::max();
  std::vector<std::uint8_t> bytes;
  try {
    auto ler = sftp.ler(caminho, pedido);
    bytes = co_await std::move(ler);
  } catch (const ErroSftp& e) {
    // Gone between the two questions.
    if (!remotosSemArquivo(e)) throw;
    co_return EstadoVisto{};
  }
  if (maxBytes && bytes.size() > *maxBytes) throw ErroDeEstadoDoArquivo(grandeDemais);
  co_return EstadoVisto{.bytes = std::move(bytes), .existia = true};
}

base::Tarefa<EstadoVisto> estadoRede(ClienteDePasta& rede, std::string caminho, std::optional<std::size_t> maxBytes,
                                     std::string grandeDemais) {
  std::optional<ClienteDePasta::Bytes> bytes;
  try {
    std::optional<std::int64_t> teto;
    if (maxBytes) teto = static_cast<std::int64_t>(*maxBytes);
    auto ler = rede.lerBytesSeExistir(caminho, teto);
    bytes = co_await std::move(ler);
  } catch (const LimiteDeLeituraDaPasta&) {
    throw ErroDeEstadoDoArquivo(grandeDemais);
  }
  if (!bytes) co_return EstadoVisto{};
  if (maxBytes && bytes->size() > *maxBytes) throw ErroDeEstadoDoArquivo(grandeDemais);
  co_return EstadoVisto{.bytes = std::move(*bytes), .existia = true};
}

base::Tarefa<void> criarNiveis(ClienteSftp& sftp, std::string pasta, Projeto projeto, std::function<void()> validar) {
  for (const auto& nivel : remotosNiveisAbaixoDaRaiz(pasta, projeto)) {
    if (validar) validar();
    try {
      auto criar = sftp.criarPasta(nivel);
      co_await std::move(criar);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      // Most often the level is there already; the link check that follows
      // says whether it is a real folder.
    }
    if (validar) validar();
  }
}

std::string temporarioDe(const std::string& caminho) {
  const auto barra = caminho.find_last_of("/\\");
  const std::string pasta = barra == std::string::npos ? "" : caminho.substr(0, barra + 1);
  const std::string nome = barra == std::string::npos ? caminho : caminho.substr(barra + 1);
  return pasta + "." + nome + ".zerezi-" + std::to_string(::getpid()) + "-" + std::to_string(g_get_real_time()) +
         ".tmp";
}

} // namespace zerezi::arquivos_remotos
