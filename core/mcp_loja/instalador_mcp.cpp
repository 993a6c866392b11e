#include "core/mcp_loja/instalador_mcp.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/objeto_g.hpp"
#include "base/processo.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "core/mcp_loja/resumo_do_pacote_mcp.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "rede/transporte_http.hpp"

#ifndef ZEREZI_REGISTRO_NPM
#define ZEREZI_REGISTRO_NPM "https://registry.npmjs.org"
#endif

namespace zerezi {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kAgenteDoInstalador = "ChatZereziIA MCP installer";
constexpr const char* kSemNodeMcp = "Instale o Node.js 20 ou mais recente para usar este MCP.";
constexpr const char* kNaoVerificavelMcp = "O registry não devolveu um pacote verificável.";
constexpr const char* kNaoConfereMcp = "O pacote baixado não confere com o SHA-512 publicado.";
constexpr const char* kNaoConfereRevisadoMcp = "O pacote baixado não confere com o SHA-256 revisado.";
constexpr const char* kGrandeDemaisMcp = "O pacote passa do limite de 64 MB.";
constexpr const char* kSemNpmMcp = "Node.js/npm não foi encontrado neste computador.";
constexpr const char* kSemExecutavelFinalMcp = "A instalação segura não encontrou o executável final.";
constexpr std::size_t kLinhaDoNpm = 180;

void avisarInstalacao(const AoProgredirMcp& progresso, ProgressoInstalacaoMcp p) {
  if (progresso) progresso(p);
}

// Unlike the catalogue's slug, a folder name: never "." or "..", no separator.
std::string pastaDoSlugMcp(const std::string& slug) {
  std::string r = slug;
  for (char& c : r) {
    const bool ok = g_ascii_isalnum(c) || c == '_' || c == '.' || c == '-';
    if (!ok) c = '_';
  }
  if (r.empty() || r[0] == '.') r.insert(r.begin(), '_');
  return r;
}

std::string marcaDaInstalacao() { return std::to_string(g_get_real_time()) + "-" + std::to_string(::getpid()); }

// The origin an address names: host in lower case, the scheme's port filled in.
std::string origemHttpsMcp(const std::string& endereco) {
  GUri* uri = g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string r;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (esquema && base::minusculasAscii(esquema) == "https" && host && *host) {
    const int porta = g_uri_get_port(uri);
    r = base::minusculasAscii(host) + ":" + std::to_string(porta == -1 ? 443 : porta);
  }
  g_uri_unref(uri);
  return r;
}

std::string escaparComponenteMcp(const std::string& parte) {
  gchar* e = g_uri_escape_string(parte.c_str(), nullptr, FALSE);
  std::string r(e);
  g_free(e);
  return r;
}

std::string base64ParaBytesMcp(const std::string& texto) {
  gsize n = 0;
  guchar* b = g_base64_decode(texto.c_str(), &n);
  std::string r(reinterpret_cast<const char*>(b), n);
  g_free(b);
  return r;
}

// Whatever a run made for itself goes with it, whatever the outcome.
struct RastrosDaInstalacaoMcp {
  fs::path temporaria, parcial, verificado;
  ~RastrosDaInstalacaoMcp() {
    std::error_code ec;
    fs::remove_all(temporaria, ec);
    fs::remove(parcial, ec);
    fs::remove(verificado, ec);
  }
};

// npm killed with the frame that waits on it (a cancelled dialog).
struct ProcessoDoNpmMcp {
  GSubprocess* p = nullptr;
  bool terminou = false;
  ~ProcessoDoNpmMcp() {
    if (!p) return;
    if (!terminou) g_subprocess_force_exit(p);
    g_object_unref(p);
  }
};

} // namespace

std::string& InstaladorMcpLocal::registry() {
  static std::string endereco = ZEREZI_REGISTRO_NPM;
  return endereco;
}

bool InstaladorMcpLocal::_iguais(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

std::string InstaladorMcpLocal::_citar(const std::string& caminho) {
  std::string r = "\"";
  for (char c : caminho) {
    if (c == '"') r += '\\';
    r += c;
  }
  return r + "\"";
}

std::string InstaladorMcpLocal::_argumentosDepoisDoPacote(const std::string& comando, const std::string& pacote) {
  if (pacote.empty()) return {};
  const auto pos = comando.find(pacote);
  if (pos == std::string::npos) return {};
  std::size_t fim = pos + pacote.size();
  // A version pinned after the name belongs to the package, not to its arguments.
  if (fim + 1 < comando.size() && comando[fim] == '@' && !g_ascii_isspace(comando[fim + 1])) {
    ++fim;
    while (fim < comando.size() && !g_ascii_isspace(comando[fim])) ++fim;
  }
  return base::aparar(std::string_view(comando).substr(fim));
}

std::string InstaladorMcpLocal::_comandoFinal(const std::string& executavel, const std::string& comando,
                                              const std::string& pacote) {
  const std::string args = _argumentosDepoisDoPacote(comando, pacote);
  return args.empty() ? _citar(executavel) : _citar(executavel) + " " + args;
}

std::string InstaladorMcpLocal::_executavelEm(const std::string& pasta, const std::string& bin) {
  return (fs::path(pasta) / "node_modules" / ".bin" / bin).string();
}

base::Tarefa<void> InstaladorMcpLocal::_validarNode() {
  auto linhas = std::make_shared<std::vector<std::string>>();
  base::ResultadoPorLinhas r;
  bool iniciou = true;
  try {
    auto rodar = base::executarProcessoPorLinhas(
        {"node", "--version"}, {},
        [linhas](std::string linha) {
          linhas->push_back(std::move(linha));
          return true;
        },
        8s);
    r = co_await std::move(rodar);
  } catch (const base::ProgramaNaoIniciou&) {
    iniciou = false;
  }
  if (!iniciou || r.expirou) throw std::runtime_error(kSemNodeMcp);
  std::string saida;
  for (const auto& l : *linhas) saida += l + "\n";
  saida = base::aparar(saida + r.erros);
  static const base::Regex versao(R"(v?(\d+))");
  int maior = 0;
  if (auto m = versao.buscar(saida)) {
    const std::string digitos = m->grupo(1)->texto;
    maior = digitos.size() > 6 ? 999999 : std::stoi(digitos);
  }
  if (r.status == 0 && maior >= 20) co_return;
  throw std::runtime_error("Este MCP exige Node.js 20 ou mais recente. Encontrado: " +
                           (saida.empty() ? std::string("não instalado") : saida) + ".");
}

base::Tarefa<InstaladorMcpLocal::MetadadosNpm> InstaladorMcpLocal::_metadata(const ItemDaLoja& item) {
  const std::string endereco = transporte::semBarrasNoFim(registry()) + "/" + escaparComponenteMcp(item.pacoteNpm) +
                               "/" + escaparComponenteMcp(item.versaoNpm);
  transporte::ClienteHttp cliente(std::chrono::seconds(15));
  transporte::PedidoHttp pedido("GET", endereco);
  pedido.cabecalho("user-agent", kAgenteDoInstalador);
  pedido.cabecalho("accept", "application/json");
  // Tarballs are accepted from the registry's host only; so is its answer.
  soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
  auto enviar = transporte::sendOrThrow(cliente, pedido, 20s);
  transporte::RespostaEmFluxo resposta = co_await std::move(enviar);
  if (resposta.status() != 200)
    throw std::runtime_error("Registry respondeu HTTP " + std::to_string(resposta.status()) + ".");
  auto ler = resposta.lerTudo();
  const std::string corpo = co_await std::move(ler);
  if (!g_utf8_validate(corpo.data(), static_cast<gssize>(corpo.size()), nullptr))
    throw std::runtime_error("O registry devolveu um texto que não é UTF-8.");
  const auto j = nlohmann::json::parse(corpo);
  if (!j.is_object()) throw std::runtime_error("O registry devolveu algo que não é um objeto JSON.");
  MetadadosNpm m;
  if (const auto* dist = base::campo::membro(j, "dist"); dist && dist->is_object()) {
    m.tarball = base::campo::formaDeTexto(*dist, "tarball");
    m.integrity = base::campo::formaDeTexto(*dist, "integrity");
  }
  co_return m;
}

base::Tarefa<void> InstaladorMcpLocal::_baixar(std::string endereco, std::string arquivo, AoProgredirMcp progresso) {
  // The session's own limit stops a body that stalls for 30 s.
  transporte::ClienteHttp cliente(std::chrono::seconds(30));
  transporte::PedidoHttp pedido("GET", endereco);
  pedido.cabecalho("user-agent", kAgenteDoInstalador);
  soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
  auto enviar = transporte::sendOrThrow(cliente, pedido, 25s);
  transporte::RespostaEmFluxo resposta = co_await std::move(enviar);
  if (resposta.status() != 200)
    throw std::runtime_error("Download respondeu HTTP " + std::to_string(resposta.status()) + ".");
  std::int64_t total = -1;
  if (const std::string c = base::aparar(resposta.cabecalho("content-length")); !c.empty()) {
    try {
      total = std::stoll(c);
    } catch (const std::exception&) {
      total = -1;
    }
  }
  if (total > kLimiteDoPacote) throw std::runtime_error(kGrandeDemaisMcp);
  std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Não foi possível gravar o pacote em " + arquivo + ".");
  std::int64_t recebidos = 0;
  std::optional<std::chrono::steady_clock::time_point> ultimo;
  auto pedacos = resposta.pedacos(65536);
  while (auto pedaco = co_await pedacos.proximo()) {
    recebidos += static_cast<std::int64_t>(pedaco->size());
    if (recebidos > kLimiteDoPacote) throw std::runtime_error(kGrandeDemaisMcp);
    out.write(pedaco->data(), static_cast<std::streamsize>(pedaco->size()));
    if (!out) throw std::runtime_error("Não foi possível gravar o pacote em " + arquivo + ".");
    const auto agora = std::chrono::steady_clock::now();
    if (!ultimo || agora - *ultimo >= 100ms || (total > 0 && recebidos >= total)) {
      std::optional<double> fracao;
      if (total > 0) fracao = std::min(1.0, static_cast<double>(recebidos) / static_cast<double>(total));
      avisarInstalacao(progresso, {"Baixando pacote", "", fracao, recebidos, total > 0 ? total : 0});
      ultimo = agora;
    }
  }
  out.close();
  if (!out) throw std::runtime_error("Não foi possível gravar o pacote em " + arquivo + ".");
}

base::Tarefa<void> InstaladorMcpLocal::_npmInstall(std::string tarball, std::string pasta, AoProgredirMcp progresso) {
  // Lifecycle scripts would run the package's own code before anyone said yes.
  const std::vector<std::string> argumentos = {"npm",           "install",     "--prefix",         pasta,
                                               "--ignore-scripts", "--no-audit", "--no-fund",     "--progress=false",
                                               "--registry=" + transporte::semBarrasNoFim(registry()), tarball};
  std::vector<const char*> argv;
  for (const auto& a : argumentos) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  ProcessoDoNpmMcp npm;
  GError* erro = nullptr;
  npm.p = g_subprocess_newv(argv.data(),
                            GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE), &erro);
  if (!npm.p) {
    if (erro) g_error_free(erro);
    throw std::runtime_error(kSemNpmMcp);
  }
  GInputStream* saida = g_subprocess_get_stdout_pipe(npm.p);
  transporte::DivisorDeLinhas divisor;
  std::string ultima;
  std::vector<std::string> linhas;
  auto relatar = [&]() {
    for (const auto& l : linhas) {
      std::string linha = base::aparar(l);
      if (linha.empty()) continue;
      if (base::comprimentoUtf16(linha) > kLinhaDoNpm) linha = base::cortarUtf16(linha, kLinhaDoNpm);
      ultima = linha;
      avisarInstalacao(progresso, {"Instalando dependências", linha, std::nullopt, 0, 0});
    }
    linhas.clear();
  };
  for (;;) {
    auto r = co_await base::gio([saida](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_input_stream_read_bytes_async(saida, 65536, G_PRIORITY_DEFAULT, c, cb, d);
    });
    GBytes* lido = g_input_stream_read_bytes_finish(saida, r, nullptr);
    gsize n = 0;
    const char* dados = lido ? static_cast<const char*>(g_bytes_get_data(lido, &n)) : nullptr;
    if (n > 0) divisor.alimentar(std::string_view(dados, n), linhas);
    if (lido) g_bytes_unref(lido);
    if (n == 0) break;
    relatar();
  }
  divisor.terminar(linhas);
  relatar();
  GSubprocess* p = npm.p;
  auto fim = co_await base::gio(
      [p](GCancellable* c, GAsyncReadyCallback cb, gpointer d) { g_subprocess_wait_async(p, c, cb, d); });
  g_subprocess_wait_finish(p, fim, nullptr);
  npm.terminou = true;
  const int codigo = g_subprocess_get_if_exited(p) ? g_subprocess_get_exit_status(p)
                     : g_subprocess_get_if_signaled(p) ? 128 + g_subprocess_get_term_sig(p)
                                                       : -1;
  if (codigo == 0) co_return;
  throw std::runtime_error(ultima.empty()
                               ? "npm terminou com código " + std::to_string(codigo) + "."
                               : "npm terminou com código " + std::to_string(codigo) + ": " + ultima);
}

base::Tarefa<std::string> InstaladorMcpLocal::instalar(ItemDaLoja item, AoProgredirMcp progresso,
                                                       std::string comando) {
  if (item.estado() != "disponivel") throw std::runtime_error("Em implementação");
  if (!item.instalacaoNpmGerenciada()) co_return base::aparar(comando);
  auto node = _validarNode();
  co_await std::move(node);
  avisarInstalacao(progresso, {"Conferindo o pacote revisado", "", std::nullopt, 0, 0});
  auto pedirMetadados = _metadata(item);
  const MetadadosNpm meta = co_await std::move(pedirMetadados);
  // Both digests must hold: the registry's, and the one the reviewers pinned.
  static const base::Regex sha256Fixado("^sha256:[a-fA-F0-9]{64}$");
  const std::string fixado = item.curadoria ? item.curadoria->integridade() : std::string();
  const std::string origem = origemHttpsMcp(meta.tarball);
  const bool binSimples = item.binNpm.find('/') == std::string::npos && item.binNpm != "." && item.binNpm != "..";
  if (origem.empty() || origem != origemHttpsMcp(transporte::semBarrasNoFim(registry())) ||
      meta.integrity.rfind("sha512-", 0) != 0 || !sha256Fixado.testar(fixado) || !binSimples)
    throw std::runtime_error(kNaoVerificavelMcp);

  const std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (suporte.empty()) throw std::runtime_error("Não há pasta de dados do aplicativo neste computador.");
  const fs::path raiz = fs::path(suporte) / "mcp";
  const std::string slug = pastaDoSlugMcp(item.slug);
  const fs::path pastaDoSlug = raiz / slug;
  const fs::path versao = pastaDoSlug / item.versaoNpm;
  const std::string executavel = _executavelEm(versao.string(), item.binNpm);
  if (fs::exists(executavel)) {
    avisarInstalacao(progresso, {"Pacote instalado", "", 1.0, 0, 0});
    co_return _comandoFinal(executavel, comando, item.pacoteNpm);
  }

  const std::string marca = marcaDaInstalacao();
  RastrosDaInstalacaoMcp rastros{pastaDoSlug / (".install-" + marca), raiz / "downloads" / (slug + "-" + marca + ".tgz.parcial"),
                                 raiz / "downloads" / (slug + "-" + item.versaoNpm + "-" + marca + ".tgz")};
  const fs::path anterior = pastaDoSlug / (item.versaoNpm + ".anterior-" + marca);
  bool separouAnterior = false;
  std::exception_ptr falha;
  try {
    fs::create_directories(rastros.temporaria);
    fs::create_directories(raiz / "downloads");
    auto baixar = _baixar(meta.tarball, rastros.parcial.string(), progresso);
    co_await std::move(baixar);

    avisarInstalacao(progresso, {"Verificando integridade", "", std::nullopt, 0, 0});
    const std::string parcial = rastros.parcial.string();
    auto resumir = base::emTrabalhador([parcial] { return resumirPacoteMcp(parcial); });
    const ResumosDoPacoteMcp resumos = co_await std::move(resumir);
    if (!_iguais(resumos.sha512, base64ParaBytesMcp(meta.integrity.substr(7)))) throw std::runtime_error(kNaoConfereMcp);
    if (!_iguais(resumos.sha256Hex, base::minusculasAscii(fixado.substr(7))))
      throw std::runtime_error(kNaoConfereRevisadoMcp);

    fs::rename(rastros.parcial, rastros.verificado);
    avisarInstalacao(progresso, {"Instalando dependências",
                                 "O npm está montando o servidor numa pasta privada do Zerezi.", std::nullopt, 0, 0});
    auto npm = _npmInstall(rastros.verificado.string(), rastros.temporaria.string(), progresso);
    co_await std::move(npm);
    if (!fs::exists(_executavelEm(rastros.temporaria.string(), item.binNpm)))
      throw std::runtime_error("O pacote terminou sem criar o executável " + item.binNpm + ".");

    if (!fs::exists(versao)) {
      fs::rename(rastros.temporaria, versao);
    } else if (!fs::exists(executavel)) {
      // A copy left incomplete earlier: kept aside until the new one is proven.
      fs::rename(versao, anterior);
      separouAnterior = true;
      std::error_code ec;
      fs::rename(rastros.temporaria, versao, ec);
      if (ec) {
        std::error_code ignorado;
        if (!fs::exists(versao) && fs::exists(anterior)) {
          fs::rename(anterior, versao, ignorado);
          separouAnterior = false;
        }
        throw fs::filesystem_error("rename", rastros.temporaria, versao, ec);
      }
    }
    // Otherwise another run completed it meanwhile: its copy stays.
    if (!fs::exists(executavel)) throw std::runtime_error(kSemExecutavelFinalMcp);
    if (separouAnterior) {
      std::error_code ec;
      fs::remove_all(anterior, ec);
      separouAnterior = false;
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    std::error_code ec;
    if (separouAnterior && fs::exists(anterior)) {
      fs::remove_all(versao, ec);
      fs::rename(anterior, versao, ec);
    }
    std::rethrow_exception(falha);
  }
  avisarInstalacao(progresso, {"Pacote instalado", "", 1.0, 0, 0});
  co_return _comandoFinal(executavel, comando, item.pacoteNpm);
}

} // namespace zerezi
