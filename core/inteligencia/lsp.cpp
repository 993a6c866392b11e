#include "core/inteligencia/lsp.hpp"

#include <glib.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/inteligencia/lsp_sessao.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using lsp::Relogio;
using lsp::SessaoLsp;

struct Candidato {
  const char* executavel;
  std::vector<std::string> argumentos;
};

struct Linha {
  const char* extensao;
  std::vector<Candidato> candidatos;
};

// In the order capacidadesInstaladas walks it.
const std::vector<Linha>& tabela() {
  static const std::vector<Candidato> js{{"typescript-language-server", {"--stdio"}}};
  static const std::vector<Candidato> c{{"clangd", {}}};
  static const std::vector<Candidato> kt{{"kotlin-language-server", {}}};
  static const std::vector<Linha> t{
      {".dart", {{"dart", {"language-server", "--protocol=lsp"}}}},
      {".js", js},
      {".jsx", js},
      {".ts", js},
      {".tsx", js},
      {".py", {{"pyright-langserver", {"--stdio"}}, {"pylsp", {}}}},
      {".go", {{"gopls", {}}}},
      {".rs", {{"rust-analyzer", {}}}},
      {".c", c},
      {".cc", c},
      {".cpp", c},
      {".h", c},
      {".hpp", c},
      {".php", {{"intelephense", {"--stdio"}}, {"phpactor", {"language-server"}}}},
      {".java", {{"jdtls", {}}}},
      {".kt", kt},
      {".kts", kt},
      {".cs", {{"csharp-ls", {}}, {"OmniSharp", {"-lsp"}}}},
      {".rb", {{"ruby-lsp", {}}, {"solargraph", {"stdio"}}}},
      {".swift", {{"sourcekit-lsp", {}}}},
  };
  return t;
}

const char* dicaDe(const std::string& executavel) {
  static const std::pair<const char*, const char*> dicas[] = {
      {"dart", "vem com o SDK do Dart (https://dart.dev/get-dart)"},
      {"typescript-language-server", "npm install -g typescript-language-server typescript"},
      {"pyright-langserver", "npm install -g pyright"},
      {"pylsp", "pip install python-lsp-server"},
      {"gopls", "go install golang.org/x/tools/gopls@latest"},
      {"rust-analyzer", "rustup component add rust-analyzer"},
      {"clangd", "apt install clangd (ou instale o LLVM)"},
      {"intelephense", "npm install -g intelephense"},
      {"phpactor", "composer global require phpactor/phpactor"},
      {"jdtls", "brew install jdtls (ou baixe em https://download.eclipse.org/jdtls/milestones/)"},
      {"kotlin-language-server", "brew install kotlin-language-server"},
      {"csharp-ls", "dotnet tool install --global csharp-ls"},
      {"OmniSharp", "baixe em https://github.com/OmniSharp/omnisharp-roslyn/releases"},
      {"ruby-lsp", "gem install ruby-lsp"},
      {"solargraph", "gem install solargraph"},
      {"sourcekit-lsp", "vem com o toolchain Swift (https://www.swift.org/install/)"},
  };
  for (const auto& [nome, dica] : dicas)
    if (executavel == nome) return dica;
  return nullptr;
}

const Linha* linhaDe(const std::string& arquivo) {
  const std::string e = lsp::extensaoDe(arquivo);
  for (const auto& l : tabela())
    if (e == l.extensao) return &l;
  return nullptr;
}

// The language a row serves, as the person calls it.
const char* linguagemDaLinha(const std::string& extensao) {
  static const std::pair<const char*, const char*> nomes[] = {
      {".dart", "Dart"},   {".js", "JavaScript/TypeScript"}, {".jsx", "JavaScript/TypeScript"},
      {".ts", "JavaScript/TypeScript"}, {".tsx", "JavaScript/TypeScript"}, {".py", "Python"}, {".go", "Go"},
      {".rs", "Rust"},     {".c", "C/C++"},   {".cc", "C/C++"},  {".cpp", "C/C++"}, {".h", "C/C++"},
      {".hpp", "C/C++"},   {".php", "PHP"},   {".java", "Java"}, {".kt", "Kotlin"}, {".kts", "Kotlin"},
      {".cs", "C#"},       {".rb", "Ruby"},   {".swift", "Swift"},
  };
  for (const auto& [e, nome] : nomes)
    if (extensao == e) return nome;
  return "";
}

std::string nomeDoServidor(const std::string& executavel) {
  return executavel == "dart" ? "Dart Analysis Server" : executavel;
}

// The extension as written in the path, or none.
std::string extensaoComoEscrita(const std::string& arquivo) {
  const std::string base = fs::path(arquivo).filename().string();
  const auto ponto = base.find_last_of('.');
  if (ponto == std::string::npos || ponto == 0) return {};
  return base.substr(ponto);
}

std::optional<std::string> acharNoPath(const std::string& nome) {
  const char* path = g_getenv("PATH");
  const std::string todos = path ? path : "";
  std::size_t i = 0;
  while (i <= todos.size()) {
    auto j = todos.find(':', i);
    if (j == std::string::npos) j = todos.size();
    const std::string entrada = todos.substr(i, j - i);
    i = j + 1;
    if (base::aparar(entrada).empty()) continue;
    const fs::path candidato = fs::path(entrada) / nome;
    std::error_code e;
    if (fs::is_regular_file(candidato, e)) return candidato.string();
  }
  return std::nullopt;
}

bool temMarcador(const fs::path& pasta, const std::vector<std::string>& marcadores) {
  for (const auto& m : marcadores) {
    std::error_code e;
    if (m.starts_with("*")) {
      const std::string sufixo = base::minusculas(m.substr(1));
      fs::directory_iterator it(pasta, e);
      if (e) continue;
      for (const auto& entrada : it) {
        std::error_code e2;
        if (!entrada.is_regular_file(e2) || entrada.is_symlink(e2)) continue;
        if (base::minusculas(entrada.path().string()).ends_with(sufixo)) return true;
      }
    } else if (fs::exists(pasta / m, e)) {
      return true;
    }
  }
  return false;
}

constexpr auto kLimiteCurto = std::chrono::seconds(12);
constexpr auto kLimiteLongo = std::chrono::seconds(15);

void validarPosicao(int linha, int coluna) {
  if (linha < 1 || coluna < 1) throw ErroDeFormatoLsp("Linha e coluna começam em 1.");
}

ordered_json documento(const std::string& alvo) { return ordered_json{{"uri", lsp::uriDeArquivo(alvo)}}; }
ordered_json posicao(int linha, int coluna) {
  return ordered_json{{"line", linha - 1}, {"character", coluna - 1}};
}

// The common preamble and one session around `passos(sessao, alvo, servidor)`,
// all of it on a worker: the session's waits block.
template <typename T, typename F>
base::Tarefa<T> comSessao(std::string arquivo, std::string raiz, std::chrono::seconds limite, F passos) {
  auto trabalho = base::emTrabalhador([arquivo = std::move(arquivo), raiz = std::move(raiz), limite, passos]() -> T {
    const std::string alvo = Lsp::_alvoLocal(raiz, arquivo);
    const auto servidor = Lsp::instance().descobrir(alvo);
    if (!servidor) throw ErroDeEstadoLsp(Lsp::mensagemIndisponivel(alvo));
    const std::string pasta = Lsp::raizDaSessao(raiz, alvo);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limite);
    const auto prazo = Relogio::now() + limite;
    // A server that crashes is started once more within the same limit;
    // the operations only read, so repeating one is harmless.
    for (int tentativa = 0;; ++tentativa) {
      try {
        SessaoLsp sessao(*servidor, pasta, ms, prazo);
        sessao.abrirDocumento(alvo);
        T r = passos(sessao, alvo, *servidor);
        sessao.fechar();
        return r;
      } catch (const ServidorEncerradoLsp&) {
        if (tentativa >= 1 || Relogio::now() >= prazo) throw;
      }
    }
  });
  T r = co_await std::move(trabalho);
  co_return r;
}

ResultadoLsp resultado(const ServidorLsp& s, const char* operacao, ordered_json dados) {
  return ResultadoLsp{s.nome, operacao, ValorJson(std::move(dados))};
}

} // namespace

namespace lsp {

std::string extensaoDe(const std::string& caminho) { return base::minusculas(extensaoComoEscrita(caminho)); }

std::string linguagemDe(const std::string& caminho) {
  static const std::pair<const char*, const char*> ids[] = {
      {".dart", "dart"},   {".js", "javascript"}, {".jsx", "javascriptreact"}, {".ts", "typescript"},
      {".tsx", "typescriptreact"}, {".py", "python"}, {".go", "go"}, {".rs", "rust"}, {".c", "c"},
      {".cc", "cpp"},      {".cpp", "cpp"},       {".h", "cpp"},                {".hpp", "cpp"},
      {".php", "php"},     {".java", "java"},     {".kt", "kotlin"},            {".kts", "kotlin"},
      {".cs", "csharp"},   {".rb", "ruby"},       {".swift", "swift"},
  };
  const std::string e = extensaoDe(caminho);
  for (const auto& [ext, id] : ids)
    if (e == ext) return id;
  return "plaintext";
}

} // namespace lsp

std::function<std::optional<std::string>(const std::string& nome)> Lsp::acharExecutavel = acharNoPath;

ValorJson ResultadoLsp::toJson() const {
  ordered_json j = ordered_json::object();
  j["servidor"] = servidor;
  j["operacao"] = operacao;
  j["dados"] = dados.json();
  return ValorJson(std::move(j));
}

Lsp& Lsp::instance() {
  static Lsp l;
  return l;
}

std::vector<std::string> Lsp::executaveisPara(const std::string& arquivo) {
  std::vector<std::string> r;
  if (const Linha* l = linhaDe(arquivo))
    for (const auto& c : l->candidatos) r.push_back(c.executavel);
  return r;
}

std::optional<ServidorLsp> Lsp::descobrir(const std::string& arquivo) const {
  const Linha* l = linhaDe(arquivo);
  if (!l) return std::nullopt;
  for (const auto& c : l->candidatos) {
    if (auto caminho = acharExecutavel ? acharExecutavel(c.executavel) : std::nullopt)
      return ServidorLsp{nomeDoServidor(c.executavel), *caminho, c.argumentos};
  }
  return std::nullopt;
}

std::vector<ValorJson> Lsp::capacidadesInstaladas() const {
  std::vector<ValorJson> r;
  std::vector<std::string> vistos;
  for (const auto& l : tabela()) {
    const auto s = descobrir(std::string("arquivo") + l.extensao);
    if (!s || std::find(vistos.begin(), vistos.end(), s->nome) != vistos.end()) continue;
    vistos.push_back(s->nome);
    ordered_json extensoes = ordered_json::array();
    for (const auto& outra : tabela()) {
      for (const auto& c : outra.candidatos) {
        if (nomeDoServidor(c.executavel) == s->nome) {
          extensoes.push_back(outra.extensao);
          break;
        }
      }
    }
    ordered_json j = ordered_json::object();
    j["nome"] = s->nome;
    j["executavel"] = fs::path(s->executavel).filename().string();
    j["extensoes"] = std::move(extensoes);
    r.emplace_back(std::move(j));
  }
  return r;
}

std::vector<ServidorAusente> Lsp::servidoresAusentes() const {
  std::vector<ServidorAusente> r;
  std::vector<std::string> vistas;
  for (const auto& l : tabela()) {
    const std::string linguagem = linguagemDaLinha(l.extensao);
    if (std::find(vistas.begin(), vistas.end(), linguagem) != vistas.end()) continue;
    vistas.push_back(linguagem);
    if (descobrir(std::string("arquivo") + l.extensao)) continue;
    ServidorAusente a;
    a.linguagem = linguagem;
    std::string nomes, dicas;
    for (const auto& c : l.candidatos) {
      a.executaveis.push_back(c.executavel);
      nomes += (nomes.empty() ? std::string() : " " + t(std::string("ou")) + " ") + c.executavel;
      if (const char* d = dicaDe(c.executavel)) dicas += (dicas.empty() ? "" : "; ") + std::string(d);
    }
    a.aviso = linguagem + ": " + t("nenhum servidor de linguagem instalado.") + " " + t("Instale") + " " + nomes +
              (dicas.empty() ? "" : " (" + dicas + ")") + ".";
    r.push_back(std::move(a));
  }
  return r;
}

std::string Lsp::mensagemIndisponivel(const std::string& arquivo) {
  const auto executaveis = executaveisPara(arquivo);
  const std::string escrita = extensaoComoEscrita(arquivo);
  if (executaveis.empty()) {
    const std::string nome = escrita.empty() ? fs::path(arquivo).filename().string() : escrita;
    return "O Zerezi não tem servidor de linguagem configurado para \"" + nome +
           "\". Use buscar_arquivos ou validar_projeto para este arquivo.";
  }
  std::string nomes, dicas;
  for (const auto& e : executaveis) {
    nomes += (nomes.empty() ? "`" : " ou `") + e + "`";
    if (const char* d = dicaDe(e)) dicas += (dicas.empty() ? "" : "; ") + e + ": " + d;
  }
  return "Servidor de linguagem para " + escrita + " ausente: " + nomes + " não está no PATH. Instale e tente de novo — " +
         dicas + ".";
}

std::vector<std::string> Lsp::marcadoresDeRaizPara(const std::string& arquivo) {
  const std::string e = lsp::extensaoDe(arquivo);
  if (e == ".php") return {"composer.json"};
  if (e == ".java") return {"pom.xml", "build.gradle", "build.gradle.kts", "settings.gradle", "settings.gradle.kts"};
  if (e == ".kt") return {"build.gradle.kts", "build.gradle", "settings.gradle.kts", "settings.gradle", "pom.xml"};
  if (e == ".kts") return {"build.gradle.kts", "settings.gradle.kts", "build.gradle"};
  if (e == ".cs") return {"*.sln", "*.csproj"};
  if (e == ".rb") return {"Gemfile"};
  if (e == ".swift") return {"Package.swift"};
  return {};
}

std::string Lsp::raizDaSessao(const std::string& raiz, const std::string& arquivo) {
  const auto marcadores = marcadoresDeRaizPara(arquivo);
  if (marcadores.empty()) return raiz;
  const std::string raizCanonica = lsp::canonico(raiz);
  fs::path pasta = fs::path(lsp::canonico(arquivo)).parent_path();
  while (lsp::dentroOuIgual(pasta.string(), raizCanonica)) {
    if (temMarcador(pasta, marcadores)) return pasta.string();
    if (pasta.string() == raizCanonica || !pasta.has_parent_path() || pasta.parent_path() == pasta) break;
    pasta = pasta.parent_path();
  }
  return raiz;
}

std::string Lsp::_alvoLocal(const std::string& raiz, const std::string& arquivo) {
  const std::string r = lsp::canonico(raiz);
  const fs::path a(arquivo);
  const std::string alvo = lsp::canonico(a.is_absolute() ? a.string() : (fs::path(r) / a).string());
  if (!lsp::dentroOuIgual(alvo, r)) throw ErroDeEstadoLsp("Arquivo fora da pasta do projeto.");
  std::error_code e;
  if (!fs::exists(alvo, e)) throw ErroDeEstadoLsp("Arquivo não encontrado: " + alvo);
  return alvo;
}

base::Tarefa<ResultadoLsp> Lsp::hover(std::string arquivo, int linha, int coluna, std::string raiz) {
  validarPosicao(linha, coluna);
  return comSessao<ResultadoLsp>(std::move(arquivo), std::move(raiz), kLimiteCurto,
                                 [linha, coluna](SessaoLsp& s, const std::string& alvo, const ServidorLsp& servidor) {
                                   auto r = s.pedir("textDocument/hover", {{"textDocument", documento(alvo)},
                                                                           {"position", posicao(linha, coluna)}});
                                   return resultado(servidor, "hover", std::move(r));
                                 });
}

base::Tarefa<ResultadoLsp> Lsp::definicao(std::string arquivo, int linha, int coluna, std::string raiz) {
  validarPosicao(linha, coluna);
  return comSessao<ResultadoLsp>(std::move(arquivo), std::move(raiz), kLimiteCurto,
                                 [linha, coluna](SessaoLsp& s, const std::string& alvo, const ServidorLsp& servidor) {
                                   auto r = s.pedir("textDocument/definition", {{"textDocument", documento(alvo)},
                                                                                {"position", posicao(linha, coluna)}});
                                   return resultado(servidor, "definicao", std::move(r));
                                 });
}

base::Tarefa<ResultadoLsp> Lsp::referencias(std::string arquivo, int linha, int coluna, std::string raiz) {
  return comSessao<ResultadoLsp>(
      std::move(arquivo), std::move(raiz), kLimiteCurto,
      [linha, coluna](SessaoLsp& s, const std::string& alvo, const ServidorLsp& servidor) {
        auto r = s.pedir("textDocument/references", {{"textDocument", documento(alvo)},
                                                     {"position", posicao(linha, coluna)},
                                                     {"context", {{"includeDeclaration", true}}}});
        return resultado(servidor, "referencias", std::move(r));
      });
}

base::Tarefa<ResultadoLsp> Lsp::simbolos(std::string arquivo, std::string raiz) {
  return comSessao<ResultadoLsp>(std::move(arquivo), std::move(raiz), kLimiteCurto,
                                 [](SessaoLsp& s, const std::string& alvo, const ServidorLsp& servidor) {
                                   auto r = s.pedir("textDocument/documentSymbol", {{"textDocument", documento(alvo)}});
                                   return resultado(servidor, "simbolos", std::move(r));
                                 });
}

base::Tarefa<ResultadoLsp> Lsp::diagnosticar(std::string arquivo, std::string raiz) {
  return comSessao<ResultadoLsp>(std::move(arquivo), std::move(raiz), kLimiteCurto,
                                 [](SessaoLsp& s, const std::string& alvo, const ServidorLsp& servidor) {
                                   return resultado(servidor, "diagnosticos", s.esperarDiagnosticos(alvo));
                                 });
}

base::Tarefa<ResultadoLsp> Lsp::chamadas(std::string arquivo, int linha, int coluna, std::string raiz, bool entrada,
                                         bool saida) {
  validarPosicao(linha, coluna);
  return comSessao<ResultadoLsp>(
      std::move(arquivo), std::move(raiz), kLimiteLongo,
      [linha, coluna, entrada, saida](SessaoLsp& s, const std::string& alvo, const ServidorLsp& servidor) {
        const auto& caps = s.capacidades.json();
        auto oferta = caps.find("callHierarchyProvider");
        if (oferta == caps.end() || oferta->is_null() || (oferta->is_boolean() && !oferta->get<bool>()))
          throw ErroDeEstadoLsp(servidor.nome +
                                " não oferece hierarquia de chamadas. Use linguagem_referencias para achar quem usa o "
                                "símbolo.");
        const auto itens = s.pedir("textDocument/prepareCallHierarchy",
                                   {{"textDocument", documento(alvo)}, {"position", posicao(linha, coluna)}});
        ordered_json item;
        if (itens.is_array())
          for (const auto& i : itens)
            if (i.is_object()) {
              item = i;
              break;
            }
        ordered_json dados = ordered_json::object();
        if (item.is_null()) {
          dados["item"] = nullptr;
          dados["entrada"] = ordered_json::array();
          dados["saida"] = ordered_json::array();
          return resultado(servidor, "chamadas", std::move(dados));
        }
        dados["item"] = item;
        dados["entrada"] = entrada ? s.pedir("callHierarchy/incomingCalls", {{"item", item}}) : ordered_json();
        dados["saida"] = saida ? s.pedir("callHierarchy/outgoingCalls", {{"item", item}}) : ordered_json();
        return resultado(servidor, "chamadas", std::move(dados));
      });
}

base::Tarefa<std::vector<EdicaoLsp>> Lsp::prepararRenomeacao(std::string arquivo, int linha, int coluna,
                                                             std::string novoNome, std::string raiz) {
  if (base::aparar(novoNome).empty()) throw ErroDeFormatoLsp("O novo nome não pode ficar vazio.");
  const std::string raizDoProjeto = raiz;
  return comSessao<std::vector<EdicaoLsp>>(
      std::move(arquivo), std::move(raiz), kLimiteLongo,
      [linha, coluna, novoNome, raizDoProjeto](SessaoLsp& s, const std::string& alvo, const ServidorLsp&) {
        const auto r = s.pedir("textDocument/rename", {{"textDocument", documento(alvo)},
                                                       {"position", posicao(linha, coluna)},
                                                       {"newName", novoNome}});
        return materializarEdicoes(raizDoProjeto, r);
      });
}

} // namespace zerezi
