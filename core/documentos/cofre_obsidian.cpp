#include "core/documentos/cofre_obsidian.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using nlohmann::ordered_json;

struct FerramentaDoCofre {
  const char* nome;
  const char* descricao;
  ordered_json propriedades;
  std::vector<std::string> obrigatorios;
};

const std::vector<FerramentaDoCofre>& catalogo() {
  static const std::vector<FerramentaDoCofre> c = [] {
    const ordered_json texto = {{"type", "string"}};
    const ordered_json tags = {{"type", "array"}, {"items", {{"type", "string"}}}};
    auto com = [](ordered_json base, const char* descricao) {
      base["description"] = descricao;
      return base;
    };
    return std::vector<FerramentaDoCofre>{
        {"obsidian_buscar",
         "Busca nas notas do cofre do Obsidian da pessoa (nome e conteúdo). Devolve caminho e um trecho de cada nota "
         "encontrada. Use antes de responder qualquer coisa sobre as anotações dela.",
         ordered_json{{"consulta", com(texto, "Palavras a procurar.")},
                      {"pasta", com(texto, "Só dentro desta pasta do cofre (opcional).")},
                      {"tag", com(texto, "Só notas com esta tag, sem # (opcional).")},
                      {"limite", {{"type", "integer"}, {"minimum", 1}, {"maximum", 30}}}},
         {"consulta"}},
        {"obsidian_ler", "Lê uma nota do cofre do Obsidian pelo caminho relativo ao cofre (ex.: \"Projetos/Ideias.md\").",
         ordered_json{{"caminho", texto}}, {"caminho"}},
        {"obsidian_listar", "Lista pastas e notas do cofre do Obsidian (ou de uma pasta dele).",
         ordered_json{{"pasta", com(texto, "Pasta (opcional).")}}, {}},
        {"obsidian_criar",
         "Cria uma nota NOVA no cofre do Obsidian. Recusa se já existir — para completar uma nota existente use "
         "obsidian_anexar. A pessoa aprova antes de gravar.",
         ordered_json{{"caminho", com(texto, "Caminho relativo, terminando em .md.")},
                      {"conteudo", com(texto, "Texto em Markdown.")},
                      {"tags", com(tags, "Tags para o frontmatter (opcional).")}},
         {"caminho", "conteudo"}},
        {"obsidian_anexar",
         "Acrescenta texto no FIM de uma nota existente do cofre do Obsidian. A pessoa aprova antes de gravar.",
         ordered_json{{"caminho", texto}, {"texto", texto}}, {"caminho", "texto"}},
        {"obsidian_nota_do_dia",
         "Acrescenta texto na nota diária de hoje do Obsidian (cria se não existir), respeitando a pasta e o formato "
         "configurados no Obsidian. Sem texto, só devolve o conteúdo da nota de hoje.",
         ordered_json{{"texto", com(texto, "O que anotar (opcional).")}}, {}},
        {"obsidian_salvar_conversa",
         "Salva um resumo desta conversa como nota nova no cofre do Obsidian (pasta \"Zerezi\" por padrão), com data "
         "e tags no frontmatter. Escreva você o conteúdo — resumo, decisões, próximos passos. A pessoa aprova antes "
         "de gravar.",
         ordered_json{{"titulo", texto}, {"conteudo", texto}, {"pasta", texto}, {"tags", tags}},
         {"titulo", "conteudo"}},
    };
  }();
  return c;
}

} // namespace

CofreObsidian& CofreObsidian::instance() {
  static CofreObsidian c;
  return c;
}

base::Tarefa<void> CofreObsidian::carregar(Store& store) {
  store_.usar(store);
  raiz.clear();
  nome.clear();
  const auto j = nlohmann::json::parse(store.cofreObsidian(), nullptr, false);
  if (j.is_object()) {
    raiz = base::campo::formaDeTexto(j, "raiz");
    nome = base::campo::formaDeTexto(j, "nome");
  }
  co_return;
}

base::Tarefa<void> CofreObsidian::definir(std::string nomeNovo, std::string raizNova) {
  Store& store = *store_;
  const nlohmann::json j{{"raiz", raizNova}, {"nome", nomeNovo}};
  raiz = std::move(raizNova);
  nome = std::move(nomeNovo);
  co_await store.setCofreObsidian(j.dump());
  notifyListeners();
}

base::Tarefa<void> CofreObsidian::desconectar() {
  Store& store = *store_;
  raiz.clear();
  nome.clear();
  co_await store.setCofreObsidian("");
  notifyListeners();
}

base::Tarefa<CofreObsidian::Teste> CofreObsidian::testar() const {
  if (!configurado()) throw std::runtime_error(t("Nenhum cofre escolhido."));
  std::string pasta = raiz;
  auto contar = [pasta = std::move(pasta)] {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(pasta, ec)) throw std::runtime_error(t("Não consegui ler a pasta."));
    Teste r;
    r.pareceCofre = fs::is_directory(fs::path(pasta) / ".obsidian", ec);
    fs::recursive_directory_iterator it(pasta, fs::directory_options::skip_permission_denied, ec);
    if (ec) throw std::runtime_error(ec.message());
    for (const fs::recursive_directory_iterator fim; it != fim; it.increment(ec)) {
      if (ec) throw std::runtime_error(ec.message());
      const std::string n = it->path().filename().string();
      // Hidden folders (.obsidian, .trash, .git) are not part of the notes.
      if (!n.empty() && n[0] == '.') {
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      if (n.size() > 3 && n.ends_with(".md") && !it->is_directory(ec)) ++r.notas;
    }
    return r;
  };
  Teste r = co_await base::emTrabalhador(std::move(contar));
  co_return r;
}

std::vector<FerramentaSpec> CofreObsidian::especs() const {
  if (!configurado()) return {};
  if (Permissoes::instance().fotografia()[idDe(Capacidade::obsidian)] == nomeDe(Permissao::negar)) return {};
  std::vector<FerramentaSpec> r;
  for (const auto& f : catalogo()) {
    ordered_json esquema{{"type", "object"}, {"properties", f.propriedades}, {"required", f.obrigatorios}};
    r.push_back(FerramentaSpec{f.nome, f.descricao, ValorJson(std::move(esquema))});
  }
  return r;
}

} // namespace zerezi
