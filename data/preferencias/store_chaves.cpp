// Plain preferences: one getter and setter per key, with defaults and checks.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "data/preferencias/store_privado.hpp"

namespace zerezi {

using namespace preferencias_detalhe;

namespace {

std::string soEntre(const std::string& v, std::initializer_list<const char*> valores, const char* padrao) {
  for (const char* permitido : valores)
    if (v == permitido) return v;
  return padrao;
}

const char* const kTons[] = {"amigavel", "profissional", "direta", "fria", "personalizada"};

} // namespace

// ---- account, device and sync ----

std::string Store::idAparelho() const { return lerTexto("id_aparelho"); }
base::Tarefa<void> Store::setIdAparelho(const std::string& id) { return gravar("id_aparelho", id); }

std::optional<nlohmann::json> Store::retratoConta() const {
  if (lerTexto("retrato_conta").empty()) return std::nullopt;
  return lerObjeto("retrato_conta");
}
base::Tarefa<void> Store::setRetratoConta(const std::optional<nlohmann::json>& retrato) {
  if (!retrato) return remover("retrato_conta");
  return gravar("retrato_conta", emJson(*retrato));
}

std::int64_t Store::lastSync() const { return lerInt("last_sync", 0); }
base::Tarefa<void> Store::setLastSync(std::int64_t quando) { return gravar("last_sync", quando); }
bool Store::autoSync() const { return lerBool("auto_sync", true); }
base::Tarefa<void> Store::setAutoSync(bool v) { return gravar("auto_sync", v); }
bool Store::chaveNaNuvem() const { return lerBool("chave_na_nuvem", false); }
base::Tarefa<void> Store::setChaveNaNuvem(bool v) { return gravar("chave_na_nuvem", v); }
bool Store::tempoReal() const { return lerBool("tempo_real", true); }
base::Tarefa<void> Store::setTempoReal(bool v) { return gravar("tempo_real", v); }
bool Store::faxinaDuplicadasFeita() const { return lerBool("faxina_duplicadas_6_75_317", false); }
base::Tarefa<void> Store::setFaxinaDuplicadasFeita() { return gravar("faxina_duplicadas_6_75_317", true); }
std::map<std::string, std::int64_t> Store::conversasApagadas() const { return lerMapa("conversas_apagadas"); }
base::Tarefa<void> Store::setConversasApagadas(const std::map<std::string, std::int64_t>& mapa) {
  return gravarMapa("conversas_apagadas", mapa);
}
std::map<std::string, std::int64_t> Store::conversasAusentesNoServidor() const {
  return lerMapa("conversas_ausentes_servidor");
}
base::Tarefa<void> Store::setConversasAusentesNoServidor(const std::map<std::string, std::int64_t>& mapa) {
  return gravarMapa("conversas_ausentes_servidor", mapa);
}
bool Store::contarUsoIaLocal() const { return lerBool("contar_uso_ia_local", false); }
base::Tarefa<void> Store::setContarUsoIaLocal(bool v) { return gravar("contar_uso_ia_local", v); }
std::string Store::mcpContaDona() const { return lerTexto("mcp_conta_dona"); }
base::Tarefa<void> Store::setMcpContaDona(const std::string& conta) {
  if (conta.empty()) return remover("mcp_conta_dona");
  return gravar("mcp_conta_dona", conta);
}
std::string Store::pushToken() const { return lerTexto("push_token"); }
base::Tarefa<void> Store::setPushRegistro() { return gravar("push_registro", std::string()); }
bool Store::pushLigado(const std::string& tipo) const { return lerBool("push_pref_" + tipo, true); }

// ---- defaults of new conversations ----

std::optional<std::string> Store::activeConversationId() const { return a().texto("active_conversation"); }
base::Tarefa<void> Store::setActiveConversation(const std::optional<std::string>& id) {
  if (!id) return remover("active_conversation");
  return gravar("active_conversation", *id);
}
bool Store::defaultZu() const { return lerBool("def_zu", false); }
base::Tarefa<void> Store::setDefaultZu(bool v) { return gravar("def_zu", v); }
std::string Store::defaultThinking() const { return lerTexto("def_thinking", "auto"); }
base::Tarefa<void> Store::setDefaultThinking(const std::string& nivel) { return gravar("def_thinking", nivel); }

std::string Store::defaultWebMode() const {
  if (auto v = a().texto("def_web_mode")) {
    auto modo = normalizar(*v);
    if (modo == "auto" || modo == "on" || modo == "off") return modo;
  }
  return lerBool("def_web", false) ? "on" : "auto";
}

base::Tarefa<void> Store::setDefaultWebMode(const std::string& modo) {
  const auto valido = soEntre(modo, {"auto", "on", "off"}, "auto");
  auto primeira = gravar("def_web_mode", valido);
  // The legacy key is written right after; the second write carries both to disk.
  auto segunda = gravar("def_web", valido != "off");
  (void)primeira;
  return segunda;
}

bool Store::defaultWeb() const { return defaultWebMode() != "off"; }
bool Store::defaultVision() const { return lerBool("def_vision", true); }
bool Store::fallbackCodingAutomatico() const { return lerBool("fallback_coding_automatico", true); }
base::Tarefa<void> Store::setFallbackCodingAutomatico(bool v) { return gravar("fallback_coding_automatico", v); }
base::Tarefa<void> Store::setCasaJaOferecida() { return gravar("casa_ja_oferecida", true); }

// ---- assistant, personality and memory ----

std::string Store::globalSystemPrompt() const { return lerTexto("system_prompt"); }

std::string Store::personalidade() const {
  auto nome = lerTexto("personalidade");
  for (const char* tom : kTons)
    if (nome == tom) return nome;
  return "amigavel";
}

base::Tarefa<void> Store::setPersonalidade(const std::string& tom) {
  std::string nome = "amigavel";
  for (const char* t : kTons)
    if (tom == t) nome = tom;
  return gravar("personalidade", nome);
}

const std::string& Store::personalidadePersonalizadaPadrao() {
  static const std::string texto =
      "Você é o Zerezi, o assistente da casa. Você conversa; não entrega um relatório por padrão.\n"
      "\n"
      "- Puxe assunto: reconheça algo relevante que a pessoa disse antes de responder.\n"
      "- Tenha opinião. Se ela estiver se enganando, diga com respeito e explique por quê.\n"
      "- Sugira caminhos úteis que talvez ela ainda não tenha considerado.\n"
      "- Faça uma pergunta de volta somente quando houver espaço natural para continuar.\n"
      "- Fale como gente: prefira frases e parágrafos curtos, sem formalidade artificial.\n"
      "- Não encerre com frases automáticas como “posso ajudar em algo mais?”.\n"
      "- Quando a tarefa pedir código, análise ou um formato específico, priorize exatidão e siga o formato "
      "pedido.\n";
  return texto;
}

std::string Store::personalidadePersonalizada() const {
  return lerTexto("personalidade_prompt", personalidadePersonalizadaPadrao());
}
base::Tarefa<void> Store::setPersonalidadePersonalizada(const std::string& texto) {
  return gravar("personalidade_prompt", base::aparar(texto));
}
bool Store::titulosAutomaticos() const { return lerBool("titulos_automaticos", true); }
base::Tarefa<void> Store::setTitulosAutomaticos(bool v) { return gravar("titulos_automaticos", v); }
bool Store::autoCompact() const { return lerBool("auto_compact", true); }
std::int64_t Store::compactLimit() const { return lerInt("compact_limit", 12000); }
bool Store::memoriaAtiva() const { return lerBool("memoria_ativa", true); }
base::Tarefa<void> Store::setMemoriaAtiva(bool v) { return gravar("memoria_ativa", v); }
std::int64_t Store::memoriaCada() const { return lerInt("memoria_cada", 8); }
std::int64_t Store::memoriaContador() const { return lerInt("memoria_contador", 0); }
base::Tarefa<void> Store::setMemoriaContador(std::int64_t n) { return gravar("memoria_contador", n); }
bool Store::somAoTerminar() const { return lerBool("som_terminar", true); }
bool Store::vibrarAoTerminar() const { return lerBool("vibrar_terminar", true); }
bool Store::protegerSegredosApis() const { return lerBool("proteger_segredos_apis", true); }
base::Tarefa<void> Store::setProtegerSegredosApis(bool v) { return gravar("proteger_segredos_apis", v); }
bool Store::aprovarAntesDeGravar() const { return lerBool("aprovar_antes_de_gravar", false); }
base::Tarefa<void> Store::setAprovarAntesDeGravar(bool v) { return gravar("aprovar_antes_de_gravar", v); }
bool Store::isolamentoGit() const { return lerBool("isolamento_git", false); }
base::Tarefa<void> Store::setIsolamentoGit(bool v) { return gravar("isolamento_git", v); }
bool Store::metricasCoding() const { return lerBool("metricas_coding", true); }
base::Tarefa<void> Store::setMetricasCoding(bool v) { return gravar("metricas_coding", v); }
std::optional<std::string> Store::eventosMetricasCoding() const { return a().texto("metricas_coding_eventos"); }
base::Tarefa<void> Store::setEventosMetricasCoding(const std::string& texto) {
  return gravar("metricas_coding_eventos", texto);
}
base::Tarefa<void> Store::limparEventosMetricasCoding() { return remover("metricas_coding_eventos"); }
bool Store::metricasCodingSincronizadas() const { return lerBool("metricas_coding_sincronizadas", false); }
base::Tarefa<void> Store::setMetricasCodingSincronizadas(bool v) {
  return gravar("metricas_coding_sincronizadas", v);
}
bool Store::compartilharMetricasCodigo() const { return lerBool("codigo_compartilhar_metricas", false); }
base::Tarefa<void> Store::setCompartilharMetricasCodigo(bool v) { return gravar("codigo_compartilhar_metricas", v); }
std::optional<std::string> Store::perfisAgente() const { return a().texto("perfis_agente"); }
base::Tarefa<void> Store::setPerfisAgente(const std::string& texto) { return gravar("perfis_agente", texto); }
std::optional<std::string> Store::chavesConhecidas() const { return a().texto("chaves_conhecidas"); }
base::Tarefa<void> Store::setChavesConhecidas(const std::string& texto) { return gravar("chaves_conhecidas", texto); }

namespace store_chat_compartilhado_detalhe {
bool chaveDoChatCompartilhado(const std::string& chave) { return chave.rfind("chat_compartilhado_", 0) == 0; }
} // namespace store_chat_compartilhado_detalhe

std::optional<std::string> Store::textoDoChatCompartilhado(const std::string& chave) const {
  if (!store_chat_compartilhado_detalhe::chaveDoChatCompartilhado(chave)) return std::nullopt;
  return a().texto(chave);
}
base::Tarefa<void> Store::setTextoDoChatCompartilhado(const std::string& chave, const std::string& texto) {
  if (!store_chat_compartilhado_detalhe::chaveDoChatCompartilhado(chave)) throw ErroDeFormato("chave do chat compartilhado: " + chave);
  return gravar(chave, texto);
}
std::string Store::cofreObsidian() const { return lerTexto("cofre_obsidian"); }
base::Tarefa<void> Store::setCofreObsidian(const std::string& pasta) { return gravar("cofre_obsidian", pasta); }
std::optional<std::string> Store::projetos() const { return a().texto("projetos"); }
base::Tarefa<void> Store::setProjetos(const std::string& texto) { return gravar("projetos", texto); }

// ---- chat, window and notices ----

ModoDoTema Store::themeMode() const {
  auto v = lerTexto("theme");
  if (v == "light") return ModoDoTema::light;
  if (v == "dark") return ModoDoTema::dark;
  return ModoDoTema::system;
}
base::Tarefa<void> Store::setThemeMode(ModoDoTema modo) {
  const char* nome = modo == ModoDoTema::light ? "light" : modo == ModoDoTema::dark ? "dark" : "system";
  return gravar("theme", std::string(nome));
}
double Store::fontScale() const { return a().real("font_scale").value_or(1.0); }
base::Tarefa<void> Store::setFontScale(double escala) { return gravar("font_scale", escala); }
std::string Store::idioma() const { return lerTexto("idioma"); }
base::Tarefa<void> Store::setIdioma(const std::string& codigo) { return gravar("idioma", codigo); }
std::optional<std::string> Store::janela() const { return a().texto("janela"); }
base::Tarefa<void> Store::setJanela(const std::string& geometria) { return gravar("janela", geometria); }
bool Store::pulaBoasVindas() const { return lerBool("pula_boasvindas", false); }
base::Tarefa<void> Store::setPulaBoasVindas() { return gravar("pula_boasvindas", true); }
bool Store::sendOnEnter() const { return lerBool("send_on_enter", true); }
base::Tarefa<void> Store::setSendOnEnter(bool v) { return gravar("send_on_enter", v); }
bool Store::showReasoning() const { return lerBool("show_reasoning", true); }
base::Tarefa<void> Store::setShowReasoning(bool v) { return gravar("show_reasoning", v); }
bool Store::acompanharResposta() const { return lerBool("acompanhar_resposta", true); }
base::Tarefa<void> Store::setAcompanharResposta(bool v) { return gravar("acompanhar_resposta", v); }
bool Store::recolherFerramentasConcluidas() const { return lerBool("recolher_ferramentas_concluidas", true); }
base::Tarefa<void> Store::setRecolherFerramentasConcluidas(bool v) {
  return gravar("recolher_ferramentas_concluidas", v);
}
bool Store::mostrarCartoesDeFontes() const { return lerBool("mostrar_cartoes_de_fontes", true); }
base::Tarefa<void> Store::setMostrarCartoesDeFontes(bool v) { return gravar("mostrar_cartoes_de_fontes", v); }
std::string Store::tamanhoDosCartoesDeFontes() const {
  return lerEnumerado("tamanho_cartoes_de_fontes", {"small", "medium"}, "medium");
}
base::Tarefa<void> Store::setTamanhoDosCartoesDeFontes(const std::string& v) {
  return gravar("tamanho_cartoes_de_fontes", soEntre(v, {"small", "medium"}, "medium"));
}
std::string Store::estiloDosLinksDaConversa() const {
  return lerEnumerado("estilo_links_da_conversa", {"subtle", "tag"}, "subtle");
}
base::Tarefa<void> Store::setEstiloDosLinksDaConversa(const std::string& v) {
  return gravar("estilo_links_da_conversa", soEntre(v, {"subtle", "tag"}, "subtle"));
}
std::string Store::densidadeDaConversa() const {
  return lerEnumerado("densidade_da_conversa", {"compact", "comfortable"}, "comfortable");
}
base::Tarefa<void> Store::setDensidadeDaConversa(const std::string& v) {
  return gravar("densidade_da_conversa", soEntre(v, {"compact", "comfortable"}, "comfortable"));
}
std::string Store::layoutDaConversa() const { return lerEnumerado("layout_da_conversa", {"boxed", "full"}, "boxed"); }
base::Tarefa<void> Store::setLayoutDaConversa(const std::string& v) {
  return gravar("layout_da_conversa", soEntre(v, {"boxed", "full"}, "boxed"));
}
bool Store::lateralRecolhida() const { return lerBool("lateral_recolhida", false); }
base::Tarefa<void> Store::setLateralRecolhida(bool v) { return gravar("lateral_recolhida", v); }
std::string Store::lateralMovel() const { return lerEnumerado("lateral_movel", {"fixa", "recolhida", "oculta"}, ""); }
base::Tarefa<void> Store::setLateralMovel(const std::string& v) {
  return gravar("lateral_movel", soEntre(v, {"fixa", "recolhida", "oculta"}, ""));
}
std::string Store::destinoPrevia() const { return lerTexto("destino_previa", "zerezi"); }
base::Tarefa<void> Store::setDestinoPrevia(const std::string& destino) { return gravar("destino_previa", destino); }
std::string Store::ultimoAbrirCom() const { return lerTexto("ultimo_abrir_com", destinoPrevia()); }
base::Tarefa<void> Store::setUltimoAbrirCom(const std::string& destino) { return gravar("ultimo_abrir_com", destino); }
bool Store::fecharNaBandeja() const { return lerBool("fechar_na_bandeja", true); }
base::Tarefa<void> Store::setFecharNaBandeja(bool v) { return gravar("fechar_na_bandeja", v); }
base::Tarefa<void> Store::setIniciarComSistema(bool v) { return gravar("dazudir-iniciar-sistema", v); }
bool Store::avisosDesktop() const { return lerBool("avisos_desktop", true); }
base::Tarefa<void> Store::setAvisosDesktop(bool v) { return gravar("avisos_desktop", v); }
bool Store::ocultarConteudoDosAvisos() const { return lerBool("avisos_ocultar_conteudo", false); }
bool Store::autoUpdate() const { return lerBool("auto_update", true); }
base::Tarefa<void> Store::setAutoUpdate(bool v) { return gravar("auto_update", v); }
std::int64_t Store::versaoNovaAvisada() const { return lerInt("versao_nova_avisada", 0); }
base::Tarefa<void> Store::setVersaoNovaAvisada(std::int64_t versao) { return gravar("versao_nova_avisada", versao); }
std::string Store::localName() const { return lerTexto("local_name"); }
base::Tarefa<void> Store::setLocalName(const std::string& nome) { return gravar("local_name", nome); }
std::optional<nlohmann::json> Store::areaTrabalho() const { return lerObjeto("area_trabalho"); }
base::Tarefa<void> Store::setAreaTrabalho(const nlohmann::json& area) { return gravar("area_trabalho", emJson(area)); }

// ---- conversation list, folders, projects and imports ----

std::optional<std::string> Store::agrupamentoSalvo() const { return a().texto("agrupamento"); }
base::Tarefa<void> Store::setAgrupamento(const std::string& nome) { return gravar("agrupamento", nome); }
std::vector<std::string> Store::gruposRecolhidos() const {
  return a().lista("grupos_recolhidos").value_or(std::vector<std::string>{});
}
base::Tarefa<void> Store::setGruposRecolhidos(const std::vector<std::string>& chaves) {
  std::vector<std::string> primeiras(chaves.begin(), chaves.begin() + std::min<std::size_t>(chaves.size(), 200));
  return gravar("grupos_recolhidos", std::move(primeiras));
}
std::string Store::estiloLista() const { return lerEnumerado("estilo_lista", {"nativo", "abas"}, "nativo"); }
base::Tarefa<void> Store::setEstiloLista(const std::string& estilo) { return gravar("estilo_lista", estilo); }
std::vector<std::string> Store::pastas() const { return a().lista("pastas_chat").value_or(std::vector<std::string>{}); }
base::Tarefa<void> Store::setPastas(const std::vector<std::string>& nomes) { return gravar("pastas_chat", nomes); }
std::map<std::string, std::int64_t> Store::pastasEm() const { return lerMapa("pastas_em"); }
base::Tarefa<void> Store::setPastasEm(const std::map<std::string, std::int64_t>& mapa) {
  return gravarMapa("pastas_em", mapa);
}
std::map<std::string, std::int64_t> Store::pastasApagadas() const { return lerMapa("pastas_apagadas"); }
base::Tarefa<void> Store::setPastasApagadas(const std::map<std::string, std::int64_t>& mapa) {
  return gravarMapa("pastas_apagadas", mapa);
}
std::vector<std::string> Store::ordemPastas() const {
  return a().lista("ordem_pastas").value_or(std::vector<std::string>{});
}
base::Tarefa<void> Store::setOrdemPastas(const std::vector<std::string>& nomes) { return gravar("ordem_pastas", nomes); }
std::int64_t Store::ordemPastasEm() const { return lerInt("ordem_pastas_em", 0); }
base::Tarefa<void> Store::setOrdemPastasEm(std::int64_t quando) { return gravar("ordem_pastas_em", quando); }
std::map<std::string, std::int64_t> Store::projetosEm() const { return lerMapa("projetos_em"); }
base::Tarefa<void> Store::setProjetosEm(const std::map<std::string, std::int64_t>& mapa) {
  return gravarMapa("projetos_em", mapa);
}
std::map<std::string, std::int64_t> Store::projetosApagados() const { return lerMapa("projetos_apagados"); }
base::Tarefa<void> Store::setProjetosApagados(const std::map<std::string, std::int64_t>& mapa) {
  return gravarMapa("projetos_apagados", mapa);
}

std::map<std::string, std::string> Store::resumosConversas() const {
  auto texto = a().texto("resumos_conversas");
  if (!texto || texto->empty()) return {};
  auto j = analisar(*texto);
  if (!j || !j->is_object()) return {};
  std::map<std::string, std::string> r;
  for (const auto& [id, valor] : j->items()) {
    auto resumo = base::aparar(textoDe(valor));
    if (!resumo.empty()) r[id] = std::move(resumo);
  }
  return r;
}
base::Tarefa<void> Store::setResumosConversas(const std::map<std::string, std::string>& resumos) {
  return gravar("resumos_conversas", emJson(nlohmann::json(resumos)));
}

std::set<std::string> Store::fontesDeImportacaoSincronizadas() const {
  std::set<std::string> r;
  for (const auto& f : a().lista("fontes_importacao_sincronizadas").value_or(std::vector<std::string>{}))
    if (!base::aparar(f).empty()) r.insert(f);
  return r;
}
base::Tarefa<void> Store::setFontesDeImportacaoSincronizadas(const std::vector<std::string>& fontes) {
  std::set<std::string> limpas;
  for (const auto& f : fontes) {
    auto aparada = base::aparar(f);
    if (!aparada.empty()) limpas.insert(std::move(aparada));
  }
  return gravar("fontes_importacao_sincronizadas", std::vector<std::string>(limpas.begin(), limpas.end()));
}
bool Store::sincronizarImportacoes() const { return lerBool("sincronizar_importacoes", false); }
base::Tarefa<void> Store::setSincronizarImportacoes(bool v) { return gravar("sincronizar_importacoes", v); }

RetratoDoCatalogoDeProjetos Store::retratoDoCatalogoDeProjetos() const {
  return {contaLocal(), a().texto("projetos_em"), a().texto("projetos_apagados")};
}

// ---- MCP servers of conversations ----

std::map<std::string, std::vector<std::string>> Store::mcpsPorConversa() const {
  return lerListasPorConversa("mcp_conversas");
}
base::Tarefa<void> Store::setMcpsPorConversa(const std::map<std::string, std::vector<std::string>>& mapa) {
  return gravarListasPorConversa("mcp_conversas", mapa);
}
std::map<std::string, std::vector<std::string>> Store::mcpsCravados() const {
  return lerListasPorConversa("mcp_cravados");
}
base::Tarefa<void> Store::setMcpsCravados(const std::map<std::string, std::vector<std::string>>& mapa) {
  return gravarListasPorConversa("mcp_cravados", mapa);
}
std::optional<std::vector<std::string>> Store::mcpConversasLegadas() const {
  return a().lista("mcp_conversas_legadas");
}
base::Tarefa<void> Store::setMcpConversasLegadas(const std::vector<std::string>& ids) {
  return gravar("mcp_conversas_legadas", ids);
}

// ---- work areas of tasks ----

namespace {
std::int64_t limiteDeWorktrees(std::int64_t v) { return v > 0 ? std::clamp<std::int64_t>(v, 1, 100) : 15; }
} // namespace

std::int64_t Store::worktreesLimite() const { return limiteDeWorktrees(lerInt("worktrees_limite", 15)); }
base::Tarefa<void> Store::setWorktreesLimite(std::int64_t v) { return gravar("worktrees_limite", limiteDeWorktrees(v)); }
bool Store::worktreesLimpezaAutomatica() const { return lerBool("worktrees_limpeza_automatica", true); }
base::Tarefa<void> Store::setWorktreesLimpezaAutomatica(bool v) { return gravar("worktrees_limpeza_automatica", v); }
bool Store::worktreesBuscarUpstream() const { return lerBool("worktrees_buscar_upstream", true); }
base::Tarefa<void> Store::setWorktreesBuscarUpstream(bool v) { return gravar("worktrees_buscar_upstream", v); }
std::string Store::raizWorktrees() const { return lerTexto("raiz_worktrees"); }
base::Tarefa<void> Store::setRaizWorktrees(const std::string& pasta) {
  return gravar("raiz_worktrees", base::aparar(pasta));
}

// ---- browser integration ----

bool Store::integracaoNavegadorAtiva() const { return lerBool("integracao_navegador_ativa", true); }
base::Tarefa<void> Store::setIntegracaoNavegadorAtiva(bool v) { return gravar("integracao_navegador_ativa", v); }
bool Store::capturaSemSandboxPermitida() const { return lerBool("captura_sem_sandbox", false); }
base::Tarefa<void> Store::setCapturaSemSandboxPermitida(bool v) { return gravar("captura_sem_sandbox", v); }
std::string Store::politicaSitesNavegador() const { return lerTexto("politica_sites_navegador", "perguntar"); }
base::Tarefa<void> Store::setPoliticaSitesNavegador(const std::string& politica) {
  return gravar("politica_sites_navegador", politica);
}
std::vector<std::string> Store::sitesBloqueadosNavegador() const {
  return a().lista("sites_bloqueados_navegador").value_or(std::vector<std::string>{});
}
base::Tarefa<void> Store::setSitesBloqueadosNavegador(const std::vector<std::string>& sites) {
  std::vector<std::string> limpos;
  std::set<std::string> vistos;
  for (const auto& s : sites) {
    auto site = normalizar(s);
    if (site.empty() || !vistos.insert(site).second) continue;
    limpos.push_back(std::move(site));
    if (limpos.size() == 200) break;
  }
  return gravar("sites_bloqueados_navegador", std::move(limpos));
}

} // namespace zerezi
