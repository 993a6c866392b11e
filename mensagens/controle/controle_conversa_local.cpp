#include "mensagens/controle/controle_conversa_local.hpp"

#include "mensagens/atendente/atendimento_conversa_local.hpp"

namespace zerezi {

ControleConversaLocal::ControleConversaLocal(AcaoNotificacoes notificacoes, std::string caixaId, std::string conversaId,
                                             OpcoesControleLocal opcoes)
    : notificacoes_(std::move(notificacoes)), alvo_{{}, std::move(caixaId), std::move(conversaId)},
      vistaSecundaria_(opcoes.vistaSecundaria), fonteDaConta_(opcoes.fonteDaConta), estado_(opcoes.estado),
      atendente_(opcoes.atendente) {}

ControleConversaLocal::~ControleConversaLocal() { dispose(); }

bool ControleConversaLocal::atual() const { return false; }

std::uint64_t ControleConversaLocal::revisao() const {
  return 0;
}

std::optional<ContaMensageiro> ControleConversaLocal::conta() const {
  return std::nullopt;
}

EstadoOperacionalConversa ControleConversaLocal::operacional() const {
  return {};
}

PortaAtendimentoConversa& ControleConversaLocal::atendimento() {
  recusarConversa();
}

base::Tarefa<std::optional<LeituraConversaMensagens>> ControleConversaLocal::ler(int limite, std::int64_t antes) {
  (void)limite;
  (void)antes;
  recusarConversa();
  co_return {};
}

base::Tarefa<void> ControleConversaLocal::abrir() {
  recusarConversa();
  co_return;
}

void ControleConversaLocal::fechar() {
}

base::Tarefa<void> ControleConversaLocal::atualizarCaixa() {
  recusarConversa();
  co_return;
}

base::Tarefa<void> ControleConversaLocal::registrarFalhaRascunho() {
  recusarConversa();
  co_return;
}

base::Tarefa<bool> ControleConversaLocal::guardarRascunho(std::string texto, std::string textoEsperado) {
  (void)texto;
  (void)textoEsperado;
  recusarConversa();
  co_return {};
}

base::Tarefa<void> ControleConversaLocal::fixar(std::string mensagemId) {
  (void)mensagemId;
  recusarConversa();
  co_return;
}

base::Tarefa<void> ControleConversaLocal::descartarSugestao() {
  recusarConversa();
  co_return;
}

void ControleConversaLocal::digitando(bool ativo, std::string estado, std::string ultima) {
  (void)ativo;
  (void)estado;
  (void)ultima;
}

void ControleConversaLocal::pararDigitacao() {
}

base::Tarefa<void> ControleConversaLocal::reagir(std::string mensagemId, std::string emoji) {
  (void)mensagemId;
  (void)emoji;
  recusarConversa();
  co_return;
}

base::Tarefa<std::vector<DestinoDaConversa>> ControleConversaLocal::destinosEncaminhamento(std::string mensagemId) {
  (void)mensagemId;
  recusarConversa();
  co_return {};
}

base::Tarefa<EnvioDaConversa> ControleConversaLocal::encaminhar(std::string mensagemId, std::string capacidade) {
  (void)mensagemId;
  (void)capacidade;
  recusarConversa();
  co_return {};
}

base::Tarefa<std::vector<std::string>> ControleConversaLocal::sugerir() {
  recusarConversa();
  co_return {};
}

base::Tarefa<std::string> ControleConversaLocal::resumir() {
  recusarConversa();
  co_return {};
}

base::Tarefa<std::vector<PessoaDaConversa>> ControleConversaLocal::pessoasAtribuicao() {
  recusarConversa();
  co_return {};
}

base::Tarefa<void> ControleConversaLocal::atribuir(std::string capacidade) {
  (void)capacidade;
  recusarConversa();
  co_return;
}

base::Tarefa<std::optional<std::string>> ControleConversaLocal::definirModo(ModoIaConversa modo) {
  (void)modo;
  recusarConversa();
  co_return {};
}

base::Tarefa<void> ControleConversaLocal::etiquetar(std::vector<std::string> etiquetas) {
  (void)etiquetas;
  recusarConversa();
  co_return;
}

base::Tarefa<void> ControleConversaLocal::assumir() {
  recusarConversa();
  co_return;
}

base::Tarefa<void> ControleConversaLocal::devolver() {
  recusarConversa();
  co_return;
}

base::Tarefa<void> ControleConversaLocal::lerEstadoSite() {
  recusarConversa();
  co_return;
}

base::Tarefa<std::vector<TransferenciaDaConversa>> ControleConversaLocal::transferenciasSite() {
  recusarConversa();
  co_return {};
}

base::Tarefa<void> ControleConversaLocal::transferirSite(std::string capacidade) {
  (void)capacidade;
  recusarConversa();
  co_return;
}

base::Tarefa<void> ControleConversaLocal::concluirSite(MotivoConclusaoConversa motivo) {
  (void)motivo;
  recusarConversa();
  co_return;
}

base::Tarefa<void> ControleConversaLocal::reabrirSite() {
  recusarConversa();
  co_return;
}

base::Tarefa<void> ControleConversaLocal::spamSite() {
  recusarConversa();
  co_return;
}

base::Tarefa<void> ControleConversaLocal::verificarEnvio(std::string mensagemId) {
  (void)mensagemId;
  recusarConversa();
  co_return;
}

base::Tarefa<void> ControleConversaLocal::configurarNotificacoesSite() {
  recusarConversa();
  co_return;
}

base::Tarefa<CatalogoModelosDaConversa> ControleConversaLocal::carregarModelos() {
  recusarConversa();
  co_return {};
}

base::Tarefa<EnvioDaConversa> ControleConversaLocal::enviarModelo(std::string capacidade, std::vector<std::string> variaveis) {
  (void)capacidade;
  (void)variaveis;
  recusarConversa();
  co_return {};
}

base::Tarefa<std::string> ControleConversaLocal::obterMidia(std::string mensagemId) {
  (void)mensagemId;
  recusarConversa();
  co_return {};
}

base::Tarefa<std::string> ControleConversaLocal::arquivoParaSistema(std::string mensagemId) {
  (void)mensagemId;
  recusarConversa();
  co_return {};
}

base::Tarefa<EnvioDaConversa> ControleConversaLocal::enviarTexto(std::string texto, std::string respondeA, std::string sugestao) {
  (void)texto;
  (void)respondeA;
  (void)sugestao;
  recusarConversa();
  co_return {};
}

base::Tarefa<EnvioDaConversa> ControleConversaLocal::enviarNota(std::string texto, std::vector<std::string> mencoes) {
  (void)texto;
  (void)mencoes;
  recusarConversa();
  co_return {};
}

base::Tarefa<EnvioDaConversa> ControleConversaLocal::enviarAnexo(std::string bytes, std::string legenda, std::string mime, std::string nome, bool voz) {
  (void)bytes;
  (void)legenda;
  (void)mime;
  (void)nome;
  (void)voz;
  recusarConversa();
  co_return {};
}

void ControleConversaLocal::dispose() {
  descartado_ = true;
}

} // namespace zerezi
