#include "core/documentos/cofre_obsidian.hpp"

#include <glib.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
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
  bool escreve = false;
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
        {"obsidian_ler",
         "Lê uma nota do cofre do Obsidian pelo caminho relativo ao cofre (ex.: \"Projetos/Ideias.md\").",
         ordered_json{{"caminho", texto}},
         {"caminho"}},
        {"obsidian_listar",
         "Lista pastas e notas do cofre do Obsidian (ou de uma pasta dele).",
         ordered_json{{"pasta", com(texto, "Pasta (opcional).")}},
         {}},
        {"obsidian_criar",
         "Cria uma nota NOVA no cofre do Obsidian. Recusa se já existir — para completar uma nota existente use "
         "obsidian_anexar. A pessoa aprova antes de gravar.",
         ordered_json{{"caminho", com(texto, "Caminho relativo, terminando em .md.")},
                      {"conteudo", com(texto, "Texto em Markdown.")},
                      {"tags", com(tags, "Tags para o frontmatter (opcional).")}},
         {"caminho", "conteudo"},
         true},
        {"obsidian_anexar",
         "Acrescenta texto no FIM de uma nota existente do cofre do Obsidian. A pessoa aprova antes de gravar.",
         ordered_json{{"caminho", texto}, {"texto", texto}},
         {"caminho", "texto"},
         true},
        {"obsidian_nota_do_dia",
         "Acrescenta texto na nota diária de hoje do Obsidian (cria se não existir), respeitando a pasta e o formato "
         "configurados no Obsidian. Sem texto, só devolve o conteúdo da nota de hoje.",
         ordered_json{{"texto", com(texto, "O que anotar (opcional).")}},
         {},
         true},
        {"obsidian_salvar_conversa",
         "Salva um resumo desta conversa como nota nova no cofre do Obsidian (pasta \"Zerezi\" por padrão), com data "
         "e tags no frontmatter. Escreva você o conteúdo — resumo, decisões, próximos passos. A pessoa aprova antes "
         "de gravar.",
         ordered_json{{"titulo", texto}, {"conteudo", texto}, {"pasta", texto}, {"tags", tags}},
         {"titulo", "conteudo"},
         true},
    };
  }();
  return c;
}

constexpr std::size_t kMaxCaracteresLidos = 60000;
constexpr std::size_t kMaxCaracteresNaAprovacao = 600;

const char* const kNaoConectado =
    "Nenhum cofre do Obsidian está conectado. A pessoa conecta em Habilidades → Conexões → Obsidian.";

std::string argTexto(const ordered_json& args, const char* chave) { return base::campo::formaDeTexto(args, chave); }

bool temArg(const ordered_json& args, const char* chave) {
  return args.is_object() && args.contains(chave) && !args.at(chave).is_null();
}

// Cut for the model, saying how much was left out.
std::string cortarParaOModelo(const std::string& t, std::size_t n) {
  const std::size_t total = base::comprimentoUtf16(t);
  if (total <= n) return t;
  return base::cortarUtf16(t, n) + "\n[… cortado: " + std::to_string(total - n) + " caracteres]";
}

std::vector<std::string> tagsDe(const ordered_json& args, const char* chave) {
  std::vector<std::string> r;
  if (!args.is_object() || !args.contains(chave) || !args.at(chave).is_array()) return r;
  for (const auto& e : args.at(chave)) {
    std::string tag = base::campo::comoTexto(e);
    std::erase(tag, '#');
    tag = base::aparar(tag);
    if (!tag.empty()) r.push_back(std::move(tag));
  }
  return r;
}

std::string semBrancoAoFimDaNota(std::string_view s) {
  while (!s.empty() && std::string_view(" \t\r\n\f\v").find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return std::string(s);
}

std::string doisDigitos(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string dataIso(const DataDoCofre& d) {
  return std::to_string(d.ano) + "-" + doisDigitos(d.mes) + "-" + doisDigitos(d.dia);
}

// The first three characters (not bytes) of a name.
std::string tresLetras(const char* nomeCompleto) {
  const char* fim = g_utf8_offset_to_pointer(nomeCompleto, 3);
  return std::string(nomeCompleto, fim);
}

} // namespace

// ---- text steps ----

DataDoCofre dataDeHoje() {
  GDateTime* agora = g_date_time_new_now_local();
  DataDoCofre d{g_date_time_get_year(agora), g_date_time_get_month(agora), g_date_time_get_day_of_month(agora),
                g_date_time_get_day_of_week(agora)};
  g_date_time_unref(agora);
  return d;
}

std::string formatarDataObsidian(const DataDoCofre& data, std::string_view formato) {
  static const char* const meses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                      "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
  static const char* const dias[] = {"segunda", "terça", "quarta", "quinta", "sexta", "sábado", "domingo"};
  const char* mes = meses[std::clamp(data.mes, 1, 12) - 1];
  const char* dia = dias[std::clamp(data.diaDaSemana, 1, 7) - 1];
  const std::pair<std::string_view, std::string> tokens[] = {
      {"YYYY", std::to_string(data.ano)},
      {"YY", doisDigitos(((data.ano % 100) + 100) % 100)},
      {"MMMM", mes},
      {"MMM", tresLetras(mes)},
      {"MM", doisDigitos(data.mes)},
      {"M", std::to_string(data.mes)},
      {"DD", doisDigitos(data.dia)},
      {"D", std::to_string(data.dia)},
      {"dddd", dia},
      {"ddd", tresLetras(dia)},
  };
  std::string r;
  std::size_t i = 0;
  while (i < formato.size()) {
    if (formato[i] == '[') {
      const auto fecha = formato.find(']', i + 1);
      if (fecha != std::string_view::npos) {
        r += formato.substr(i + 1, fecha - i - 1);
        i = fecha + 1;
        continue;
      }
    }
    bool trocou = false;
    for (const auto& [token, valor] : tokens) {
      if (formato.substr(i).starts_with(token)) {
        r += valor;
        i += token.size();
        trocou = true;
        break;
      }
    }
    if (!trocou) r.push_back(formato[i++]);
  }
  return r;
}

std::string nomeDeArquivo(std::string_view titulo) {
  std::string s(titulo);
  for (char& c : s) {
    if (std::string_view("\\/:*?\"<>|#^[]").find(c) != std::string_view::npos) c = ' ';
  }
  std::string unido;
  bool branco = false;
  for (char c : s) {
    if (g_ascii_isspace(c)) {
      branco = true;
      continue;
    }
    if (branco && !unido.empty()) unido.push_back(' ');
    branco = false;
    unido.push_back(c);
  }
  unido = base::aparar(unido);
  if (base::comprimentoUtf16(unido) > 80) unido = base::aparar(base::cortarUtf16(unido, 80));
  return unido.empty() ? "Conversa" : unido;
}

std::string juntar(std::string_view antigo, std::string_view novo) {
  const std::string velho = semBrancoAoFimDaNota(antigo);
  if (velho.empty()) return base::aparar(novo) + "\n";
  return velho + "\n\n" + base::aparar(novo) + "\n";
}

std::string comFrontmatter(std::string_view texto, const std::vector<std::string>& tags,
                           const std::vector<std::pair<std::string, std::string>>& extra) {
  const std::string corpo = base::aparar(texto);
  if ((tags.empty() && extra.empty()) || corpo.starts_with("---")) return corpo + "\n";
  std::string linhas;
  for (const auto& [chave, valor] : extra) linhas += chave + ": " + valor + "\n";
  if (!tags.empty()) {
    linhas += "tags:\n";
    for (const auto& t : tags) linhas += "  - " + t + "\n";
  }
  return "---\n" + linhas + "---\n\n" + corpo + "\n";
}

// ---- the vault ----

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
  const ordered_json j{{"raiz", raizNova}, {"nome", nomeNovo}};
  raiz = std::move(raizNova);
  nome = std::move(nomeNovo);
  cache_.clear();
  co_await store.setCofreObsidian(j.dump());
  notifyListeners();
}

base::Tarefa<void> CofreObsidian::desconectar() {
  Store& store = *store_;
  raiz.clear();
  nome.clear();
  cache_.clear();
  co_await store.setCofreObsidian("");
  notifyListeners();
}

std::unique_ptr<ArmazemDoCofre> CofreObsidian::_armazem() const {
  if (!configurado()) return nullptr;
  if (raiz.starts_with("content://")) return std::make_unique<ArmazemAndroid>(raiz);
  return std::make_unique<ArmazemPasta>(raiz);
}

base::Tarefa<CofreObsidian::Teste> CofreObsidian::testar() {
  auto armazem = _armazem();
  if (!armazem) throw std::runtime_error(t("Nenhum cofre escolhido."));
  auto listagem = armazem->listar();
  const std::vector<ItemDoCofre> itens = co_await std::move(listagem);
  Teste r;
  for (const auto& i : itens) {
    if (i.caminho.ends_with(".md")) ++r.notas;
  }
  auto config = armazem->existe(".obsidian");
  r.pareceCofre = co_await std::move(config);
  co_return r;
}

base::Tarefa<std::string> CofreObsidian::_textoCacheado(ArmazemDoCofre& armazem, ItemDoCofre item) {
  if (auto it = cache_.find(item.caminho); it != cache_.end() && it->second.first == item.modificado) {
    co_return it->second.second;
  }
  std::string lido;
  try {
    auto leitura = armazem.ler(item.caminho);
    lido = co_await std::move(leitura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // An unreadable note counts as empty and is tried again next time.
    co_return std::string();
  }
  cache_[item.caminho] = {item.modificado, lido};
  co_return lido;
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

bool CofreObsidian::escreve(const std::string& nomeDaFerramenta) {
  for (const auto& f : catalogo()) {
    if (nomeDaFerramenta == f.nome) return f.escreve;
  }
  return true;
}

// ---- the tools ----

base::Tarefa<CofreObsidian::Resultado> CofreObsidian::executar(std::string nomeDaFerramenta, ordered_json args) {
  if (!configurado()) co_return Resultado{false, "Obsidian não conectado", kNaoConectado};
  try {
    if (Permissoes::instance().de(Capacidade::obsidian) == Permissao::negar) {
      co_return Resultado{false, "Obsidian bloqueado", "O acesso ao Obsidian está bloqueado nas permissões."};
    }
    auto rodada = _rodar(std::move(nomeDaFerramenta), std::move(args));
    co_return co_await std::move(rodada);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const EdicaoEncerrada&) {
    // A stopped turn is not a failure the model should work around.
    throw;
  } catch (const SemPermissao&) {
    co_return Resultado{false, "Recusado no Obsidian",
                        "A pessoa não aprovou a gravação no Obsidian. Nada foi gravado."};
  } catch (const CaminhoForaDoCofre& e) {
    co_return Resultado{false, "Caminho recusado", e.what()};
  } catch (const std::exception& e) {
    co_return Resultado{false, "Falhou", std::string("Erro no Obsidian: ") + e.what()};
  } catch (...) {
    co_return Resultado{false, "Falhou", "Erro no Obsidian: falha desconhecida."};
  }
}

base::Tarefa<CofreObsidian::Resultado> CofreObsidian::_rodar(std::string n, ordered_json args) {
  if (!args.is_object()) args = ordered_json::object();
  auto armazem = _armazem();
  if (!armazem) co_return Resultado{false, "Obsidian não conectado", kNaoConectado};
  if (n == "obsidian_buscar") {
    auto b = _buscar(*armazem, std::move(args));
    co_return co_await std::move(b);
  }
  if (n == "obsidian_listar") {
    auto l = _listar(*armazem, argTexto(args, "pasta"));
    co_return co_await std::move(l);
  }
  if (n == "obsidian_ler") {
    const std::string caminho = caminhoSeguro(argTexto(args, "caminho"), true);
    auto leitura = armazem->ler(caminho);
    const std::string lido = co_await std::move(leitura);
    co_return Resultado{true, "Leu " + caminho, cortarParaOModelo(lido, kMaxCaracteresLidos)};
  }
  if (n == "obsidian_criar") {
    auto c = _criar(*armazem, std::move(args));
    co_return co_await std::move(c);
  }
  if (n == "obsidian_anexar") {
    auto a = _anexar(*armazem, std::move(args));
    co_return co_await std::move(a);
  }
  if (n == "obsidian_nota_do_dia") {
    auto d = _notaDoDia(*armazem, argTexto(args, "texto"));
    co_return co_await std::move(d);
  }
  if (n == "obsidian_salvar_conversa") {
    auto s = _salvarConversa(*armazem, std::move(args));
    co_return co_await std::move(s);
  }
  co_return Resultado{false, n, "Ferramenta desconhecida: " + n};
}

base::Tarefa<void> CofreObsidian::_autorizar(std::string descricao, std::string conteudo) {
  std::string detalhe = descricao + ":\n" + cortarParaOModelo(conteudo, kMaxCaracteresNaAprovacao);
  auto pedido = Permissoes::instance().autorizar(Capacidade::obsidian, detalhe);
  if (!co_await std::move(pedido)) throw SemPermissao(Capacidade::obsidian, std::move(detalhe));
}

base::Tarefa<CofreObsidian::Resultado> CofreObsidian::_conferir(ArmazemDoCofre& armazem, std::string caminho,
                                                                std::string escrito, std::string rotulo) {
  _esquecerTexto(caminho);
  auto leitura = armazem.ler(caminho);
  const std::string lido = co_await std::move(leitura);
  if (lido.find(base::aparar(escrito)) != std::string::npos) {
    co_return Resultado{true, std::move(rotulo), "Gravado e conferido em \"" + caminho + "\"."};
  }
  co_return Resultado{false, "Não confirmado: " + caminho,
                      "A gravação em \"" + caminho +
                          "\" não pôde ser confirmada lendo de volta. Diga à pessoa para conferir no Obsidian."};
}

base::Tarefa<CofreObsidian::Resultado> CofreObsidian::_criar(ArmazemDoCofre& armazem, ordered_json args) {
  const std::string caminho = caminhoSeguro(argTexto(args, "caminho"), true);
  const std::string conteudo = comFrontmatter(argTexto(args, "conteudo"), tagsDe(args, "tags"));
  auto existe = armazem.existe(caminho);
  if (co_await std::move(existe)) {
    co_return Resultado{false, "Já existe: " + caminho,
                        "Já existe uma nota em \"" + caminho +
                            "\". Nada foi gravado. Para completar essa nota use obsidian_anexar, ou escolha outro "
                            "nome."};
  }
  auto aprovacao = _autorizar("Criar a nota \"" + caminho + "\" no Obsidian", conteudo);
  co_await std::move(aprovacao);
  auto gravacao = armazem.gravar(caminho, conteudo, ModoGravacao::criar);
  co_await std::move(gravacao);
  auto conferencia = _conferir(armazem, caminho, conteudo, "Criou " + caminho);
  co_return co_await std::move(conferencia);
}

base::Tarefa<CofreObsidian::Resultado> CofreObsidian::_anexar(ArmazemDoCofre& armazem, ordered_json args) {
  const std::string caminho = caminhoSeguro(argTexto(args, "caminho"), true);
  const std::string novo = argTexto(args, "texto");
  auto existe = armazem.existe(caminho);
  if (!co_await std::move(existe)) {
    co_return Resultado{false, "Não existe: " + caminho,
                        "Não existe nota em \"" + caminho + "\". Nada foi gravado. Para criar use obsidian_criar."};
  }
  auto aprovacao = _autorizar("Acrescentar na nota \"" + caminho + "\" do Obsidian", novo);
  co_await std::move(aprovacao);
  auto leitura = armazem.ler(caminho);
  const std::string antigo = co_await std::move(leitura);
  auto gravacao = armazem.gravar(caminho, juntar(antigo, novo), ModoGravacao::substituir);
  co_await std::move(gravacao);
  auto conferencia = _conferir(armazem, caminho, novo, "Acrescentou em " + caminho);
  co_return co_await std::move(conferencia);
}

base::Tarefa<CofreObsidian::Resultado> CofreObsidian::_notaDoDia(ArmazemDoCofre& armazem, std::string novo) {
  std::string pasta;
  std::string formato = "YYYY-MM-DD";
  try {
    auto leitura = armazem.lerConfiguracao("daily-notes.json");
    const std::string config = co_await std::move(leitura);
    const auto j = nlohmann::json::parse(config, nullptr, false);
    if (j.is_object()) {
      pasta = base::aparar(base::campo::formaDeTexto(j, "folder"));
      const std::string f = base::aparar(base::campo::formaDeTexto(j, "format"));
      if (!f.empty()) formato = f;
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // No settings of its own: Obsidian's defaults.
  }
  const std::string nomeDaNota = formatarDataObsidian(dataDeHoje(), formato);
  const std::string caminho =
      caminhoSeguro(pasta.empty() ? nomeDaNota + ".md" : pasta + "/" + nomeDaNota + ".md", true);
  auto existe = armazem.existe(caminho);
  const bool jaHa = co_await std::move(existe);
  if (base::aparar(novo).empty()) {
    if (!jaHa)
      co_return Resultado{true, "Leu a nota de hoje", "A nota de hoje (\"" + caminho + "\") ainda não existe."};
    auto leitura = armazem.ler(caminho);
    const std::string lido = co_await std::move(leitura);
    co_return Resultado{true, "Leu a nota de hoje", cortarParaOModelo(lido, kMaxCaracteresLidos)};
  }
  if (jaHa) {
    auto aprovacao = _autorizar("Acrescentar na nota de hoje \"" + caminho + "\"", novo);
    co_await std::move(aprovacao);
    auto leitura = armazem.ler(caminho);
    const std::string antigo = co_await std::move(leitura);
    auto gravacao = armazem.gravar(caminho, juntar(antigo, novo), ModoGravacao::substituir);
    co_await std::move(gravacao);
  } else {
    auto aprovacao = _autorizar("Criar a nota de hoje \"" + caminho + "\"", novo);
    co_await std::move(aprovacao);
    auto gravacao = armazem.gravar(caminho, base::aparar(novo) + "\n", ModoGravacao::criar);
    co_await std::move(gravacao);
  }
  auto conferencia = _conferir(armazem, caminho, novo, "Anotou na nota de hoje");
  co_return co_await std::move(conferencia);
}

base::Tarefa<CofreObsidian::Resultado> CofreObsidian::_salvarConversa(ArmazemDoCofre& armazem, ordered_json args) {
  const std::string pastaPedida = argTexto(args, "pasta");
  const std::string pasta = base::aparar(pastaPedida).empty() ? std::string("Zerezi") : pastaPedida;
  const bool temTitulo = temArg(args, "titulo");
  const std::string titulo = argTexto(args, "titulo");
  const std::string nomeDaNota = nomeDeArquivo(temTitulo ? titulo : "Conversa");
  const std::string data = dataIso(dataDeHoje());
  std::string caminho = caminhoSeguro(pasta + "/" + data + " " + nomeDaNota + ".md", true);
  for (int n = 2;; ++n) {
    auto existe = armazem.existe(caminho);
    if (!co_await std::move(existe)) break;
    caminho = caminhoSeguro(pasta + "/" + data + " " + nomeDaNota + " (" + std::to_string(n) + ").md", true);
  }
  const std::string corpo = "# " + (temTitulo ? titulo : nomeDaNota) + "\n\n" + argTexto(args, "conteudo");
  std::vector<std::string> tags{"zerezi"};
  for (auto& t : tagsDe(args, "tags")) tags.push_back(std::move(t));
  const std::string conteudo = comFrontmatter(corpo, tags, {{"fonte", "zerezi"}, {"data", data}});
  auto aprovacao = _autorizar("Salvar a conversa em \"" + caminho + "\" no Obsidian", conteudo);
  co_await std::move(aprovacao);
  auto gravacao = armazem.gravar(caminho, conteudo, ModoGravacao::criar);
  co_await std::move(gravacao);
  auto conferencia = _conferir(armazem, caminho, conteudo, "Salvou " + caminho);
  co_return co_await std::move(conferencia);
}

} // namespace zerezi
