#include "core/ferramentas/git/git_ferramentas.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/ferramentas/git/git_fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/comando_no_terminal.hpp"
#include "core/terminal/terminal.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

constexpr const char* kGitFerramentas[] = {"git_estado",    "git_diff",    "git_branch",    "git_commit",
                                           "git_push",      "abrir_pr",    "git_historico", "git_mostrar",
                                           "git_restaurar", "git_guardar"};
constexpr std::size_t kGitEntradasListadas = 50;

std::string gitDireita(std::string texto) {
  while (!texto.empty() && std::string_view(" \t\r\n").find(texto.back()) != std::string_view::npos) texto.pop_back();
  return texto;
}

std::vector<std::string> gitLista(const nlohmann::ordered_json& args, const char* chave) {
  std::vector<std::string> r;
  if (!args.is_object()) return r;
  auto it = args.find(chave);
  if (it == args.end() || !it->is_array()) return r;
  for (const auto& v : *it) r.push_back(v.is_string() ? v.get<std::string>() : v.dump());
  return r;
}

// "limite" read from its text form; absent or unreadable gives 20.
int gitLimite(const nlohmann::ordered_json& args) {
  const std::string texto = base::aparar(ferramentas::textoDoArgumento(args, "limite"));
  try {
    std::size_t fim = 0;
    const long long v = std::stoll(texto, &fim);
    if (fim != texto.size()) return 20;
    return static_cast<int>(std::clamp<long long>(v, -1, 100000));
  } catch (const std::exception&) {
    return 20;
  }
}

std::string gitAcaoDoGuardar(const nlohmann::ordered_json& args) {
  const std::string acao = ferramentas::textoDoArgumento(args, "acao");
  return acao == "retomar" || acao == "listar" ? acao : "guardar";
}

bool gitPreparado(const nlohmann::ordered_json& args) {
  if (!args.is_object()) return false;
  auto it = args.find("preparado");
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

// What the person is asked about: the git command the call amounts to. Its
// first two words are what an "always allow" remembers.
std::string gitPedido(const std::string& ferramenta, const nlohmann::ordered_json& args) {
  auto arg = [&](const char* chave) { return base::aparar(ferramentas::textoDoArgumento(args, chave)); };
  if (ferramenta == "git_estado") return "git status";
  if (ferramenta == "git_diff") return gitPreparado(args) ? "git diff --cached" : "git diff";
  if (ferramenta == "git_branch") return "git switch -c " + arg("nome");
  if (ferramenta == "git_commit") return "git commit -m \"" + arg("mensagem") + "\"";
  if (ferramenta == "git_push") return "git push";
  if (ferramenta == "abrir_pr") return "gh pr create \"" + arg("titulo") + "\"";
  if (ferramenta == "git_historico") return base::aparar("git log " + arg("arquivo"));
  if (ferramenta == "git_mostrar") return "git show " + arg("ref");
  if (ferramenta == "git_restaurar") {
    std::string r = "git restore";
    for (const auto& c : gitLista(args, "caminhos")) r += " " + c;
    return r;
  }
  const std::string acao = gitAcaoDoGuardar(args);
  return acao == "retomar" ? "git stash pop" : acao == "listar" ? "git stash list" : "git stash push";
}

// A path of the model as git reads it from the project folder: resolved as
// every tool resolves project paths and kept inside the folder. An empty
// result names the folder itself.
std::string gitCaminhoNoProjeto(const std::string& caminho, const Projeto& projeto) {
  namespace fs = std::filesystem;
  const std::string aparado = base::aparar(caminho);
  if (aparado.empty() || aparado.starts_with("-") || aparado.find("..") != std::string::npos) return aparado;
  const fs::path raiz = fs::path(projeto.caminho).lexically_normal();
  const fs::path resolvido = fs::path(Projetos::instance().resolver(aparado, projeto, true)).lexically_normal();
  const fs::path relativo = resolvido.lexically_relative(raiz);
  const std::string r = relativo.generic_string();
  if (relativo.empty() || r == ".." || r.starts_with("../")) throw std::invalid_argument("Caminho inválido: " + aparado);
  return r == "." ? std::string() : r;
}

Acao gitAcao(const std::string& nome, bool ok, std::string rotulo, std::string saida, std::string detalhe) {
  Acao a;
  a.nome = nome;
  a.ok = ok;
  a.rotulo = std::move(rotulo);
  a.texto = std::move(saida);
  a.detalhe = std::move(detalhe);
  return a;
}

base::Tarefa<RespostaFerramenta> gitAtender(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const Ferramenta* entrada = ferramentaPor(pedido.nome);
  if (!entrada) throw std::runtime_error("ferramenta sem execução: " + pedido.nome);
  auto& executor = Ferramentas::instance();
  const std::string legivel = gitPedido(pedido.nome, args);
  auto permissao = ferramentas::autorizar(entrada->capacidade, legivel);
  co_await std::move(permissao);
  if (chamada.conferir) chamada.conferir();
  auto t = executor._git(pedido.nome, args, chamada.projeto, chamada.conversaId);
  Acao a = co_await std::move(t);
  if (chamada.conferir) chamada.conferir();
  co_return a.paraOModelo(pedido.id);
}

} // namespace

namespace ferramentas {

bool branchProtegida(const std::string& branch) {
  const std::string b = base::minusculas(base::aparar(branch));
  static const char* const kProtegidas[] = {"main", "master", "trunk", "develop", "producao", "production"};
  if (b.empty() || b.starts_with("release/")) return true;
  return std::any_of(std::begin(kProtegidas), std::end(kProtegidas), [&](const char* p) { return b == p; });
}

base::ResultadoDeProcesso resultadoDoServidor(const std::optional<SaidaDoComando>& saida) {
  base::ResultadoDeProcesso r;
  if (!saida) {
    r.status = 127;
    r.erros = "O terminal do servidor não abriu.";
    return r;
  }
  r.status = saida->codigo.value_or(0);
  r.saida = saida->textoLimpo();
  return r;
}

ExecutorGit gitNoServidor(std::string conversaId) {
  return [conversaId](std::string programa, std::vector<std::string> argumentos,
                      std::string pasta) -> base::Tarefa<base::ResultadoDeProcesso> {
    std::string linha = aspasDeShell(programa);
    for (const auto& a : argumentos) linha += " " + aspasDeShell(a);
    auto t = Terminais::instance().de(conversaId).rodar(std::move(linha), std::move(pasta));
    const auto saida = co_await std::move(t);
    co_return resultadoDoServidor(saida);
  };
}

} // namespace ferramentas

base::Tarefa<Acao> Ferramentas::_git(std::string ferramenta, nlohmann::ordered_json args,
                                     std::optional<Projeto> projeto, std::string conversaId) {
  projeto = Projetos::instance().resolverProjeto(projeto);
  if (!projeto) throw std::invalid_argument("Abra um projeto antes de usar o Git.");
  if (projeto->naRede())
    throw std::invalid_argument("O Git precisa de um terminal na máquina que tem a pasta. Conecte o executor daquele "
                                "aparelho e tente de novo.");
  FluxoGit fluxo(projeto->caminho, HospedagemGit::github,
                 projeto->remoto() ? ferramentas::gitNoServidor(conversaId) : ExecutorGit{});
  auto tEstado = fluxo.estado();
  const EstadoGit estado = co_await std::move(tEstado);
  if (!estado.repositorio)
    co_return gitAcao(ferramenta, false, t("Não é um repositório Git"), "Esta pasta não é um repositório Git.",
                      projeto->caminho);

  if ((ferramenta == "git_commit" || ferramenta == "git_push") && ferramentas::branchProtegida(estado.branch)) {
    co_return gitAcao(ferramenta, false, t("Branch protegida"),
                      "A branch atual é \"" + estado.branch +
                          "\". Crie uma branch com git_branch antes de registrar ou enviar o trabalho.",
                      estado.branch);
  }

  if (ferramenta == "git_estado") {
    std::string saida = "branch: " + estado.branch + "\nremoto: " + (estado.temRemoto ? "sim" : "não") +
                        "\ngh autenticado: " + (estado.autenticado ? "sim" : "não") +
                        "\nalterados: " + std::to_string(estado.arquivos.size());
    for (std::size_t i = 0; i < estado.arquivos.size() && i < kGitEntradasListadas; ++i)
      saida += "\n  " + estado.arquivos[i];
    co_return gitAcao(ferramenta, true, std::string(t("Git")) + ": " + estado.branch, gitDireita(std::move(saida)),
                      projeto->caminho);
  }

  if (ferramenta == "abrir_pr" && !estado.autenticado) {
    co_return gitAcao(ferramenta, false, t("gh não autenticado"),
                      "O gh não está autenticado neste aparelho. Rode \"gh auth login\" e tente de novo — eu não "
                      "guardo credencial sua.",
                      projeto->caminho);
  }

  auto arg = [&](const char* chave) { return ferramentas::textoDoArgumento(args, chave); };
  std::optional<base::Tarefa<ResultadoGit>> passo;
  if (ferramenta == "git_diff") {
    passo.emplace(fluxo.diff(gitPreparado(args)));
  } else if (ferramenta == "git_branch") {
    passo.emplace(fluxo.criarBranch(arg("nome")));
  } else if (ferramenta == "git_commit") {
    passo.emplace(fluxo.commit(arg("mensagem")));
  } else if (ferramenta == "git_push") {
    passo.emplace(fluxo.push());
  } else if (ferramenta == "abrir_pr") {
    passo.emplace(fluxo.abrirPr(arg("corpo"), arg("titulo")));
  } else if (ferramenta == "git_historico") {
    passo.emplace(fluxo.historico(gitCaminhoNoProjeto(arg("arquivo"), *projeto), gitLimite(args)));
  } else if (ferramenta == "git_mostrar") {
    passo.emplace(fluxo.mostrar(arg("ref")));
  } else if (ferramenta == "git_restaurar") {
    std::vector<std::string> caminhos;
    for (const auto& c : gitLista(args, "caminhos")) {
      if (base::aparar(c).empty()) continue;
      std::string noProjeto = gitCaminhoNoProjeto(c, *projeto);
      // The folder itself is every file in it, the person's own edits included.
      if (noProjeto.empty()) continue;
      caminhos.push_back(std::move(noProjeto));
    }
    passo.emplace(fluxo.restaurar(std::move(caminhos), arg("origem")));
  } else if (ferramenta == "git_guardar") {
    const std::string acao = gitAcaoDoGuardar(args);
    if (acao == "retomar") {
      passo.emplace(fluxo.retomarGuardado());
    } else if (acao == "listar") {
      passo.emplace(fluxo.guardados());
    } else {
      passo.emplace(fluxo.guardar(arg("descricao")));
    }
  } else {
    throw std::runtime_error("ferramenta sem execução: " + ferramenta);
  }
  ResultadoGit r = co_await std::move(*passo);
  co_return gitAcao(ferramenta, r.ok, std::string(r.ok ? t("Git") : t("Falhou")) + ": " + ferramenta, std::move(r.texto),
                    r.url.empty() ? estado.branch : r.url);
}

void registrarFerramentasDeGit() {
  for (const char* nome : kGitFerramentas) {
    registrarCorpoDoCatalogo(nome, gitAtender);
  }
}

} // namespace zerezi
