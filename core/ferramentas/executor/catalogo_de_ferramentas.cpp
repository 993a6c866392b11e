#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/controle_aparelho/controle_aparelho.hpp"
#include "core/ferramentas/executor/entradas_do_catalogo.hpp"

namespace zerezi {
namespace {

constexpr std::string_view kCatalogoLeiturasDoPlano[] = {"ler_arquivo", "listar_pasta", "encontrar_arquivos",
                                                         "buscar_arquivos"};

bool catalogoLeituraDoPlano(const std::string& nome) {
  return std::find(std::begin(kCatalogoLeiturasDoPlano), std::end(kCatalogoLeiturasDoPlano), nome) !=
         std::end(kCatalogoLeiturasDoPlano);
}

bool catalogoSoNoCodigo(Capacidade c) {
  return c == Capacidade::arquivos || c == Capacidade::aplicativos || c == Capacidade::controleAparelho ||
         c == Capacidade::terminalLocal || c == Capacidade::terminalSsh;
}

} // namespace

std::function<bool(Capacidade)> ZonaDoCatalogo::capacidadePermitida;
std::function<bool()> ZonaDoCatalogo::modoPlanoAtivo;

const std::vector<Ferramenta>& catalogoDeFerramentas() {
  static const std::vector<Ferramenta> kCatalogo = [] {
    std::vector<Ferramenta> v;
    v.reserve(entradasDoCatalogo().size());
    for (const auto& e : entradasDoCatalogo()) {
      v.push_back(Ferramenta{e.nome, e.descricao, ValorJson(nlohmann::ordered_json::parse(e.esquema)), e.capacidade,
                             e.escreve});
    }
    return v;
  }();
  return kCatalogo;
}

const Ferramenta* ferramentaPor(const std::string& nome) {
  for (const auto& f : catalogoDeFerramentas()) {
    if (f.nome == nome) return &f;
  }
  return nullptr;
}

FerramentaSpec especDoPlano(const Ferramenta& ferramenta) {
  nlohmann::ordered_json esquema = ferramenta.esquema.json();
  auto& propriedades = esquema["properties"];
  auto limitar = [&](const char* nome, const char* chave, nlohmann::ordered_json valor) {
    auto it = propriedades.find(nome);
    if (it != propriedades.end() && it->is_object()) (*it)[chave] = std::move(valor);
  };
  limitar("quantidade_linhas", "maximum", 300);
  limitar("limite", "maximum", 100);
  limitar("regex", "const", false);
  limitar("texto", "maxLength", 256);
  limitar("padrao", "maxLength", 128);
  limitar("padrao_arquivo", "maxLength", 128);
  std::string descricao;
  if (ferramenta.nome == "ler_arquivo") {
    descricao = "Modo Plano: lê somente texto/código do projeto capturado, até 400 KB e 300 linhas por página. Não "
                "abre imagem/PDF, não gera prévia. Os números de linha não fazem parte do arquivo.";
  } else if (ferramenta.nome == "buscar_arquivos") {
    descricao = "Modo Plano: procura texto literal no projeto capturado; regex não está disponível. Busca limitada e "
                "sem terminal.";
  } else {
    descricao = "Modo Plano: lista nomes públicos relativos ao projeto capturado. Busca limitada, com padrões *, ** "
                "e ?; sem terminal.";
  }
  return FerramentaSpec{ferramenta.nome, std::move(descricao), ValorJson(std::move(esquema))};
}

std::vector<FerramentaSpec> especsDoCatalogo(bool modoCodigo) {
  const bool plano = ZonaDoCatalogo::modoPlanoAtivo && ZonaDoCatalogo::modoPlanoAtivo();
  std::vector<FerramentaSpec> r;
  for (const auto& f : catalogoDeFerramentas()) {
    if (!modoCodigo && catalogoSoNoCodigo(f.capacidade)) continue;
    if (ZonaDoCatalogo::capacidadePermitida && !ZonaDoCatalogo::capacidadePermitida(f.capacidade)) continue;
    if (plano && catalogoLeituraDoPlano(f.nome)) {
      r.push_back(especDoPlano(f));
    } else {
      r.push_back(FerramentaSpec{f.nome, f.descricao, f.esquema});
    }
  }
  return r;
}

bool ferramentaDisponivelNestaPlataforma(const std::string& nome) {
  if (nome == "ver_aparelho" || nome == "controlar_aparelho") return ControleAparelho::instance().disponivel();
  return true;
}

CatalogoDeFerramentas& CatalogoDeFerramentas::instance() {
  static CatalogoDeFerramentas c;
  return c;
}

void CatalogoDeFerramentas::registrar(FerramentaDoCatalogo ferramenta) {
  for (auto& f : ferramentas_) {
    if (f.spec.nome == ferramenta.spec.nome) {
      f = std::move(ferramenta);
      return;
    }
  }
  ferramentas_.push_back(std::move(ferramenta));
}

void CatalogoDeFerramentas::remover(const std::string& nome) {
  std::erase_if(ferramentas_, [&](const FerramentaDoCatalogo& f) { return f.spec.nome == nome; });
}

const FerramentaDoCatalogo* CatalogoDeFerramentas::porNome(const std::string& nome) const {
  for (const auto& f : ferramentas_) {
    if (f.spec.nome == nome) return &f;
  }
  return nullptr;
}

bool ferramentaTemCorpo(const std::string& nome) {
  const auto* f = CatalogoDeFerramentas::instance().porNome(nome);
  return f && f->atender && ferramentaDisponivelNestaPlataforma(nome);
}

void registrarCorpoDoCatalogo(const std::string& nome, AtenderFerramenta atender) {
  FerramentaDoCatalogo f;
  f.spec.nome = nome;
  if (const Ferramenta* e = ferramentaPor(nome)) {
    f.spec.descricao = e->descricao;
    f.spec.esquema = e->esquema;
    f.temEfeito = e->escreve;
  }
  f.atender = std::move(atender);
  CatalogoDeFerramentas::instance().registrar(std::move(f));
}

namespace ferramentas {

std::function<bool(const std::string& nome)> efeitoDoCofre;

bool ferramentaTemEfeito(const std::string& nome) {
  if (nome.starts_with("obsidian_") && efeitoDoCofre) return efeitoDoCofre(nome);
  if (nome.starts_with("mensagens_")) return nome == "mensagens_enviar" || nome == "mensagens_rascunhar";
  if (const auto* f = ferramentaPor(nome)) return f->escreve;
  if (const auto* f = CatalogoDeFerramentas::instance().porNome(nome)) return f->temEfeito;
  return true;
}

} // namespace ferramentas
} // namespace zerezi
