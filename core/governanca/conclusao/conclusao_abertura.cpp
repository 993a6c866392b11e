// Opening a task execution record from the words of a request, and
// recording each action into it.
#include <regex>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kMaxPedido = 220;
constexpr std::size_t kMaxEvidencias = 11;

std::regex padrao(const char* texto) { return std::regex(texto, std::regex::ECMAScript | std::regex::icase); }

const std::regex& permissaoNaFrase() {
  static const std::regex r = padrao(
      "\\b(pode|podes|poderia|podemos|pode ser|dá pra|da pra|dá para|da para|daria pra|daria para|consegue|"
      "conseguiria|seria bom|seria legal|vale|valeria|se quiser|se precisar|fique à vontade para|fique a vontade "
      "para|sinta-se à vontade para|tem como|is it possible to|could you|can you|feel free to|you may|you can|"
      "puedes|podrías|podrias)\\b");
  return r;
}

const std::regex& pedidoGenericoDeAcao() {
  static const std::regex r = padrao("\\b(prossiga|proceda|faça|fazer|continue|proceed|hazlo|continúa)\\b|進めて|続けて");
  return r;
}

#define ZEREZI_LIGACAO_INFORMAL "(^|[.!;:,\\n]\\s*|\\b(e|então|entao|agora|depois|pode|podes|por favor|pfv|favor|só|so|já|ja|aí|ai)\\s+)"

const std::regex& pedidoInformalDeAcao() {
  static const std::regex r = padrao(
      ZEREZI_LIGACAO_INFORMAL
      "(cria|altera|adiciona|roda|executa|testa|arruma|arrume|ajusta|ajuste|conserta|conserte|muda|mude|troca|"
      "troque|renomeia|renomeie|atualiza|atualize|refatora|refatore|gera|gere|monta|monte|escreve|escreva|apaga|"
      "apague|exclui|exclua|coloca|coloque|builda|resolve|resolva|implanta|implante|migra|migre)\\b");
  return r;
}

const std::regex& pedidoDeAcao() {
  static const std::regex r = padrao(
      "\\b(crie|criar|corrija|corrigir|implemente|implementar|edite|editar|altere|alterar|remova|remover|adicione|"
      "adicionar|rode|rodar|execute|executar|teste|testar|build|compile|compilar|instale|instalar|deploy|publique|"
      "publicar|fix|create|implement|edit|change|remove|add|run|test|compile|install|publish|haz|crea|corrige|"
      "implementa|edita|cambia|elimina|añade|ejecuta|prueba|compila|instala|publica)\\b|作成|修正|実装|編集|変更|"
      "削除|追加|実行|テスト|ビルド");
  return r;
}

const std::regex& pedidoDeAnalise() {
  static const std::regex r = padrao(
      "\\b(analise|analisar|análise|explique|explicar|avalie|avaliar|diagnostique|diagnosticar|inspecione|"
      "inspecionar|review|analyze|explain|evaluate|diagnose|inspect|analiza|explica|evalúa|diagnostica|"
      "inspecciona)\\b|分析|説明|評価|診断|確認");
  return r;
}

const std::regex& marcadorDeConsulta() {
  static const std::regex r = padrao(
      "\\bo que (você|voce|vc|tu) (acha|achas|tem a dizer|sugere|recomenda|faria|mudaria|melhoraria)\\b|"
      "\\bo que (melhorar|mudar|ajustar|falta|faltaria|poderia|podemos|daria|tem de errado)\\b|"
      "\\b(sua|tua) (opinião|opiniao|avaliação|avaliacao|análise|analise|visão|visao)\\b|"
      "\\bsugest(ão|ao|ões|oes)\\b|\\bopini(ão|ao)\\b|\\bfeedback\\b|\\bwhat do you think\\b|"
      "\\bany suggestions?\\b|\\byour (thoughts|opinion)\\b|\\bwhat (would|should|could) (you|we) "
      "(improve|change)\\b|\\bqué (opinas|piensas|sugieres|mejorarías|mejorarias)\\b|どう思|意見|提案|改善点");
  return r;
}

const std::regex& pedidoInformalDeAlteracao() {
  static const std::regex r = padrao(
      ZEREZI_LIGACAO_INFORMAL
      "(cria|altera|adiciona|arruma|arrume|ajusta|ajuste|conserta|conserte|muda|mude|troca|troque|renomeia|"
      "renomeie|atualiza|atualize|refatora|refatore|gera|gere|monta|monte|escreve|escreva|apaga|apague|exclui|"
      "exclua|coloca|coloque|resolve|resolva|implanta|implante|migra|migre)\\b");
  return r;
}

const std::regex& pedidoDeAlteracao() {
  static const std::regex r = padrao(
      "\\b(crie|criar|corrija|corrigir|implemente|implementar|edite|editar|altere|alterar|remova|remover|adicione|"
      "adicionar|instale|instalar|publique|publicar|fix|create|implement|edit|change|remove|add|install|publish|"
      "crea|corrige|implementa|edita|cambia|elimina|añade|instala|publica)\\b|作成|修正|実装|編集|変更|削除|追加");
  return r;
}

#undef ZEREZI_LIGACAO_INFORMAL

// Matched on the text lowered by Unicode rules: the patterns' own case
// folding knows only ASCII.
bool casa(const std::string& texto, const std::regex& r) { return std::regex_search(base::minusculas(texto), r); }

bool ehBranco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string normalizar(std::string_view pedido) {
  const std::string aparado = base::aparar(pedido);
  std::string r;
  bool emBranco = false;
  for (char c : aparado) {
    if (ehBranco(c)) {
      emBranco = true;
      continue;
    }
    if (emBranco) r.push_back(' ');
    emBranco = false;
    r.push_back(c);
  }
  return r;
}

std::string guardado(const std::string& normalizado) {
  if (base::comprimentoUtf16(normalizado) <= kMaxPedido) return normalizado;
  return base::cortarUtf16(normalizado, kMaxPedido - 3) + "…";
}

// Split after sentence marks, dropping the pieces that ask something.
std::vector<std::string> frasesSemPergunta(const std::string& texto) {
  std::vector<std::string> pedacos;
  std::string atual;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (ehBranco(c) && i > 0 && std::string_view(".!?\n;").find(texto[i - 1]) != std::string_view::npos) {
      while (i + 1 < texto.size() && ehBranco(texto[i + 1])) ++i;
      pedacos.push_back(std::move(atual));
      atual.clear();
      continue;
    }
    atual.push_back(c);
  }
  pedacos.push_back(std::move(atual));
  std::vector<std::string> r;
  for (auto& p : pedacos) {
    std::string f = base::aparar(p);
    if (!f.empty() && f.find('?') == std::string::npos) r.push_back(std::move(f));
  }
  return r;
}

bool terminaEm(const std::string& s, std::string_view fim) {
  return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

bool soPermissao(const std::string& trecho, const std::string& frase) {
  static constexpr std::string_view kIngles[] = {"fix", "create", "implement", "edit",  "change", "remove",
                                                 "add", "install", "publish",  "run",  "test",   "compile"};
  const std::string m = base::minusculas(trecho);
  bool verbo = terminaEm(m, "ar") || terminaEm(m, "er") || terminaEm(m, "ir");
  for (auto v : kIngles) verbo = verbo || m == v;
  return verbo && casa(frase, permissaoNaFrase());
}

bool ordemEm(const std::string& frase, const std::regex& r) {
  const std::string baixa = base::minusculas(frase);
  for (std::sregex_iterator it(baixa.begin(), baixa.end(), r), fim; it != fim; ++it) {
    if (!soPermissao(it->str(), frase)) return true;
  }
  return false;
}

bool exigeAlteracaoNoPedido(const std::vector<std::string>& frases) {
  for (const auto& f : frases) {
    if (ordemEm(f, pedidoDeAlteracao()) || casa(f, pedidoInformalDeAlteracao())) return true;
  }
  return false;
}

bool temOrdemDeAcao(const std::vector<std::string>& frases) {
  for (const auto& f : frases) {
    if (ordemEm(f, pedidoDeAcao()) || casa(f, pedidoInformalDeAcao())) return true;
    if (casa(f, pedidoGenericoDeAcao()) && !casa(f, pedidoDeAnalise())) return true;
  }
  return false;
}

ExecucaoDaTarefa registroNovo(std::int64_t agora, std::string pedido, std::string etapa, const char* segundoCriterio) {
  ExecucaoDaTarefa e;
  e.etapa = std::move(etapa);
  e.pedido = std::move(pedido);
  e.criterios = {"Atender ao pedido: " + e.pedido, segundoCriterio,
                 "Verificar o resultado depois da última alteração", "Relatar somente o que foi realmente concluído"};
  e.exigeAcao = true;
  e.atualizadaEm = agora;
  return e;
}

} // namespace

bool ConclusaoDeterministica::ehConsulta(std::string_view pedido) {
  const std::string n = normalizar(pedido);
  if (n.empty()) return false;
  if (temOrdemDeAcao(frasesSemPergunta(n))) return false;
  if (n.find('?') != std::string::npos) return true;
  if (casa(n, marcadorDeConsulta())) return true;
  return casa(n, pedidoDeAnalise());
}

std::optional<ExecucaoDaTarefa> ConclusaoDeterministica::iniciar(std::int64_t agora, bool emModoZu, bool modoCodigo,
                                                                 std::string_view pedido) {
  const std::string n = normalizar(pedido);
  const auto frases = frasesSemPergunta(n);
  bool ordem = false, generico = false;
  for (const auto& f : frases) {
    ordem = ordem || ordemEm(f, pedidoDeAcao()) || casa(f, pedidoInformalDeAcao());
    generico = generico || casa(f, pedidoGenericoDeAcao());
  }
  if (!modoCodigo || emModoZu || !(ordem || generico)) return std::nullopt;
  if (!ordem && casa(n, pedidoDeAnalise())) return std::nullopt;
  ExecucaoDaTarefa e = registroNovo(agora, guardado(n), "analisando", "Executar a ação no projeto desta conversa");
  e.exigeAlteracao = exigeAlteracaoNoPedido(frases);
  return e;
}

ExecucaoDaTarefa ConclusaoDeterministica::iniciarPorAlteracao(std::int64_t agora, std::string_view pedido,
                                                              bool soProtecao) {
  const std::string n = normalizar(pedido);
  ExecucaoDaTarefa e = registroNovo(agora, n.empty() ? "Alteração de arquivo iniciada pela IA" : guardado(n),
                                    "planejando", "Proteger o conteúdo anterior antes de cada alteração");
  e.exigeAcao = false;
  e.exigeAlteracao = soProtecao ? exigeAlteracaoNoPedido(frasesSemPergunta(n)) : true;
  return e;
}

ExecucaoDaTarefa ConclusaoDeterministica::iniciarPorAcaoDaMissao(std::int64_t agora, std::string_view pedido) {
  const std::string n = normalizar(pedido);
  ExecucaoDaTarefa e = registroNovo(agora, n.empty() ? "Ação iniciada pela IA na missão longa" : guardado(n),
                                    "executando", "Executar a ação no projeto desta conversa");
  e.exigeAcao = false;
  e.exigeAlteracao = exigeAlteracaoNoPedido(frasesSemPergunta(n));
  return e;
}

void ConclusaoDeterministica::registrarAcao(ExecucaoDaTarefa& e, const AcaoDaIa& acao, std::int64_t agora) {
  e.etapa = _verificacao(acao.detalhe(), acao.ferramenta(), acao.ok(), acao.saida()) ? "verificando" : "executando";
  if (acao.ok() && _alteracaoExigeVerificacao(acao.ferramenta(), acao.detalhe())) e.exigeVerificacao = true;
  e.evidencias.push_back(evidenciaDaAcao(acao));
  if (e.evidencias.size() > kMaxEvidencias)
    e.evidencias.erase(e.evidencias.begin(), e.evidencias.end() - static_cast<std::ptrdiff_t>(kMaxEvidencias));
  e.atualizadaEm = agora;
}

std::string ConclusaoDeterministica::evidenciaDaAcao(const AcaoDaIa& acao) {
  const bool falhou = !acao.ok() || processoConsultado(acao.ferramenta(), acao.saida()).value_or(false);
  return (falhou ? "FALHA · " : "OK · ") + acao.rotulo();
}

std::optional<bool> ConclusaoDeterministica::processoConsultado(std::string_view ferramenta, std::string_view saida) {
  if (ferramenta != "ver_tarefas" && ferramenta != "ver_trabalhos_em_segundo_plano") return std::nullopt;
  const std::string primeira = base::aparar(saida.substr(0, saida.find('\n')));
  if (primeira.empty() || primeira.front() != '{') return std::nullopt;
  const auto j = nlohmann::json::parse(primeira, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto codigo = j.find("codigo_saida");
  if (codigo != j.end() && !codigo->is_number()) return std::nullopt;
  auto estado = j.find("estado");
  const std::string e = estado != j.end() && estado->is_string() ? estado->get<std::string>() : std::string();
  if (e == "falhou") return true;
  if (e == "terminou" && codigo != j.end()) return static_cast<std::int64_t>(codigo->get<double>()) != 0;
  return false;
}

} // namespace zerezi
