// The bodies of buscar_arquivos and encontrar_arquivos, and the name walk
// over a folder of this computer.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/acao.hpp"
#include "core/ferramentas/acesso_remoto.hpp"
#include "core/ferramentas/busca_de_arquivos.hpp"
#include "core/ferramentas/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/entradas_do_catalogo.hpp"
#include "core/ferramentas/ferramentas.hpp"
#include "core/ferramentas/rotulos_de_ferramenta.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

namespace fs = std::filesystem;

Acao buscaResultado(const std::string& nome, std::string rotulo, std::string texto, std::string detalhe) {
  Acao a;
  a.nome = nome;
  a.ok = true;
  a.rotulo = std::move(rotulo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

void buscaConferir(const ChamadaDeFerramenta& chamada) {
  if (chamada.conferir) chamada.conferir();
}

// ---- encontrar_arquivos on this computer: a name search within a budget
// of results, files examined and time ----

constexpr std::size_t kAchadosDoEncontrar = 200;
constexpr std::size_t kExaminadosDoEncontrar = 2000;
constexpr auto kTempoDoEncontrar = std::chrono::seconds(20);

// Generated and system folders no name search reports from; the whole path
// counts, so a root inside one of them finds nothing.
bool encontrarIgnorado(const std::string& caminho) {
  static const char* const trechos[] = {"/node_modules/", "/.git/",     "/build/",         "/.dart_tool/", "/proc/",
                                        "/sys/",          "/dev/",      "/run/",           "/.cache/",     "/__pycache__/",
                                        "/site-packages/", "/.venv/",   "/vendor/"};
  for (const char* t : trechos)
    if (caminho.find(t) != std::string::npos) return true;
  return false;
}

struct AchadosDoEncontrar {
  std::vector<std::string> achados;
  std::optional<std::string> aviso;
};

AchadosDoEncontrar encontrarNaPasta(const std::string& raiz, const std::string& padrao) {
  const base::Regex expressao(ferramentas::_regexDeGlob(padrao));
  const auto prazo = std::chrono::steady_clock::now() + kTempoDoEncontrar;
  AchadosDoEncontrar r;
  std::size_t examinados = 0;
  std::error_code erro;
  fs::recursive_directory_iterator it(raiz, fs::directory_options::skip_permission_denied, erro), fim;
  for (; !erro && it != fim; it.increment(erro)) {
    if (examinados >= kExaminadosDoEncontrar) {
      r.aviso = "Parei depois de 2000 pastas — a busca era grande demais. Aponte um caminho mais fundo ou um padrão "
                "mais estreito.";
      break;
    }
    if (std::chrono::steady_clock::now() > prazo) {
      r.aviso = "Parei no tempo limite — a busca era grande demais. Aponte um caminho mais fundo ou um padrão mais "
                "estreito.";
      break;
    }
    const auto status = it->symlink_status(erro);
    if (erro) break;
    const std::string relativo = it->path().lexically_relative(raiz).generic_string();
    if (fs::is_directory(status)) {
      // Nothing below an ignored folder is reported, so it is not walked.
      if (encontrarIgnorado(it->path().generic_string() + "/")) it.disable_recursion_pending();
      continue;
    }
    if (!fs::is_regular_file(status) || encontrarIgnorado(it->path().generic_string())) continue;
    ++examinados;
    if (!expressao.testar(relativo)) continue;
    r.achados.push_back(relativo);
    if (r.achados.size() >= kAchadosDoEncontrar) break;
  }
  if (erro) throw std::runtime_error("Não consegui percorrer " + raiz + ": " + erro.message());
  std::sort(r.achados.begin(), r.achados.end());
  if (!r.aviso && r.achados.size() >= kAchadosDoEncontrar) r.aviso = "Parei nos primeiros 200 arquivos; pode haver mais.";
  return r;
}

// The folder of a local name search, checked by the gate and the project's fence.
base::Tarefa<std::string> encontrarPastaLiberada(const std::string& caminho, const ChamadaDeFerramenta& chamada) {
  auto& p = Projetos::instance();
  const auto projeto = p.resolverProjeto(chamada.projeto);
  if (projeto && projeto->onde != OndeMora::local)
    throw std::runtime_error("A busca em pastas remotas ainda não está disponível.");
  std::string pasta = base::aparar(caminho);
  if (pasta.empty()) pasta = projeto ? projeto->caminho : p.pastaDeTrabalhoDe(projeto);
  auto listar = p.listar(pasta, chamada.projeto, OpcoesDeAcesso{.porIA = true, .ligacoes = {}});
  co_await std::move(listar);
  buscaConferir(chamada);
  co_return p.resolver(pasta, chamada.projeto, true);
}

base::Tarefa<RespostaFerramenta> encontrarArquivos(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string padrao = base::aparar(ferramentas::textoDoArgumento(args, "padrao"));
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  const auto projeto = Projetos::instance().resolverProjeto(chamada.projeto);
  if (projeto && projeto->remoto()) {
    auto remota = ferramentas::_encontrarNoServidor(caminho, padrao, chamada.conversaId, projeto);
    const auto achados = co_await std::move(remota);
    buscaConferir(chamada);
    if (achados && !achados->empty()) {
      std::string texto;
      for (const auto& a : *achados) texto += (texto.empty() ? "" : "\n") + a;
      std::string rotulo = "Encontrou " + std::to_string(achados->size()) + " para " + padrao;
      if (achados->size() >= 200) {
        rotulo += " (busca cortada)";
        texto += "\n[BUSCA INCOMPLETA] Parei nos primeiros 200 arquivos; há mais. Aponte um caminho mais fundo ou um "
                 "padrão mais estreito.";
      }
      co_return buscaResultado(pedido.nome, rotulo, texto, padrao).paraOModelo(pedido.id);
    }
  }
  auto liberar = encontrarPastaLiberada(caminho, chamada);
  const std::string pasta = co_await std::move(liberar);
  auto procurar = [pasta, padrao] { return encontrarNaPasta(pasta, padrao); };
  auto trabalho = base::emTrabalhador(std::move(procurar));
  const auto b = co_await trabalho;
  buscaConferir(chamada);
  std::string texto;
  for (const auto& a : b.achados) texto += (texto.empty() ? "" : "\n") + a;
  if (b.achados.empty()) texto = "Nenhum arquivo casa com \"" + padrao + "\".";
  std::string rotulo = "Encontrou " + std::to_string(b.achados.size()) + " para " + padrao;
  if (b.aviso) {
    rotulo += " (busca cortada)";
    texto += "\n[BUSCA INCOMPLETA] " + *b.aviso;
  }
  co_return buscaResultado(pedido.nome, rotulo, texto, padrao).paraOModelo(pedido.id);
}

bool buscaBooleano(const nlohmann::ordered_json& args, const char* chave, bool valor) {
  return args.is_object() && args.contains(chave) && args[chave].is_boolean() && args[chave].get<bool>() == valor;
}

base::Tarefa<RespostaFerramenta> buscarArquivos(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  PedidoDeBusca b;
  b.caminho = ferramentas::textoDoArgumento(args, "caminho");
  b.texto = ferramentas::textoDoArgumento(args, "texto");
  b.regex = buscaBooleano(args, "regex", true);
  b.diferenciarMaiusculas = !buscaBooleano(args, "diferenciar_maiusculas", false);
  b.padraoArquivo = base::aparar(ferramentas::textoDoArgumento(args, "padrao_arquivo"));
  b.limite = Ferramentas::_fazer_limitado(
      args.is_object() && args.contains("limite") ? args["limite"] : nlohmann::ordered_json(), 1, 500, 100);
  b.projeto = chamada.projeto;
  b.conversaId = chamada.conversaId;
  b.conferir = chamada.conferir;
  const std::string texto = b.texto;
  auto& p = Projetos::instance();
  const auto projeto = p.resolverProjeto(chamada.projeto);
  std::string pasta = base::aparar(b.caminho);
  if (pasta.empty()) pasta = projeto ? projeto->caminho : p.pastaDeTrabalhoDe(projeto);
  const std::string detalhe = p.resolver(pasta, chamada.projeto, true);
  if (projeto && projeto->remoto()) {
    auto sftp = ferramentas::_sftpDaConversa(chamada.conversaId);
    b.ligacoes.sftp = co_await std::move(sftp);
  }
  auto procurar = ferramentas::_procurar(std::move(b));
  const auto linhas = co_await std::move(procurar);
  buscaConferir(chamada);
  std::string saida;
  for (const auto& l : linhas) saida += (saida.empty() ? "" : "\n") + l;
  if (linhas.empty()) saida = "Nada encontrado.";
  co_return buscaResultado(pedido.nome, "Buscou por " + texto, saida, detalhe)
      .paraOModelo(pedido.id);
}

} // namespace

void registrarFerramentasDeBusca() {
  registrarCorpoDoCatalogo("encontrar_arquivos", encontrarArquivos);
  registrarCorpoDoCatalogo("buscar_arquivos", buscarArquivos);
}

} // namespace zerezi
