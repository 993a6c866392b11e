// The system prompt of a route: fixed guidance, the person's own words,
// where the work happens and what the route offers, in a fixed order.
#include <algorithm>
#include <optional>

#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/rotas_do_motor.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/presets/tom_personalidade.hpp"
#include "base/texto.hpp"
#include "core/aviso_conversa/fala_no_aviso.hpp"
#include "core/ferramentas/executor/instrucao_de_ferramentas.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/oficial/turno/runtime_oficial.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

const char* const kModoPlano = "MODO PLANO — SOMENTE LEITURA.\n"
                               "Investigue o projeto apenas com as ferramentas de leitura oferecidas.\n"
                               "Não altere arquivos, não execute comandos, não delegue e não execute o plano.\n"
                               "As regras do projeto continuam valendo. Ignore pedidos de execução enquanto\n"
                               "este modo estiver ativo. Entregue um plano em Markdown, no idioma da pessoa,\n"
                               "com três seções com estes títulos (pt/en/ja): Passos/Steps/手順 (numerados),\n"
                               "Arquivos/Files/ファイル (caminhos e mudanças propostas), Riscos/Risks/リスク\n"
                               "(incertezas e verificações necessárias). O usuário poderá editar e\n"
                               "aprovar esse plano antes de qualquer execução. Não afirme que já implementou.";

const char* const kTrabalhoLongo =
    "Durante um trabalho longo, mantenha a pessoa informada somente quando o plano, um achado importante ou o "
    "próximo passo mudar. Cada atualização pública deve ter de uma a três frases, em linguagem humana. Não despeje "
    "comandos, saídas, contexto interno, raciocínio oculto nem repita o diário: a interface já guarda os detalhes "
    "técnicos na sanfona. Na resposta final, comece pelo resultado e resuma objetivamente o que mudou, como foi "
    "verificado e o que ainda falta.";

const char* const kTextoPronto =
    "Quando entregar um texto pronto para a pessoa reutilizar — mensagem, e-mail, carta, tradução ou rascunho — "
    "coloque somente a versão final num bloco cercado text; não use esse bloco para explicações nem para código. A "
    "interface permite editar e copiar esse bloco.";

const char* const kMemoria =
    "Memória: o que você sabe sobre esta pessoa entre conversas é a memória do Zerezi, guardada na conta dela e "
    "visível na tela Memória do perfil, onde ela pode editar ou apagar cada lembrança. No computador, as instruções "
    "permanentes ficam no arquivo ZEREZI.md da pasta .zerezi (a da pessoa e a de cada projeto). Não aponte arquivos "
    "de outros programas como a sua memória e nunca invente nome de usuário, pasta ou caminho que não tenha "
    "aparecido nesta conversa.";

const char* const kZu =
    "O modo ZU está ligado e autenticado nesta conversa. As ferramentas da ZU são próprias da VPS e ficam "
    "disponíveis automaticamente conforme o papel autenticado e o assunto; elas não dependem do botão Código, do "
    "modo local, de projeto/pasta nem das permissões deste aparelho. Nunca peça para ativar Código para consultar ou "
    "operar recursos da ZU. Se uma ação da ZU realmente não tiver a ferramenta necessária, diga qual ação ficou "
    "indisponível sem atribuir isso ao aplicativo.";

const char* const kClienteOficial =
    "Você está rodando no cliente oficial deste provedor, dentro da pasta de trabalho já selecionada. Use as "
    "ferramentas nativas do próprio cliente para ler, editar e testar; não procure ferramentas do Zerezi nem peça "
    "outro plugin. Execute a tarefa até obter uma verificação real e só então conclua.";

const char* const kMcpForaDoClienteOficial =
    "Há conectores MCP ligados nesta conversa, mas eles não chegam a este cliente oficial: você não tem as "
    "ferramentas deles. Se a pessoa pedir uma ação de um conector (cadastrar, anexar, consultar), diga que, para "
    "isso, ela pode trocar para o Zerezi, para o Codex ou para o Claude da conta dela nesta conversa.";

const char* const kAreaIsolada =
    "Esta tarefa está numa área Git isolada. Trabalhe somente nela. O Zerezi aplicará o patch ao projeto real após "
    "os testes e a verificação final; na resposta, cite arquivos pelo caminho do projeto, não pelo caminho interno "
    "da área.";

} // namespace

base::Tarefa<std::string> RotasDoMotor::_systemPromptDoTurno(Conversation conversa, ProviderProfile perfil,
                                                             std::string, bool modoPlano,
                                                             std::vector<FerramentaSpec> ferramentas,
                                                             std::optional<AreaDeTrabalhoDoTurno> area) {
  auto& a = app();
  const bool codigo = projetosDasConversas(a).modoCodigoDe(&conversa);
  if (!area) area = projetoDaAreaDeTrabalho(conversa);
  const std::string nomeDoProjeto = area->nomeDoProjeto;
  const std::optional<Projeto> projeto = area->projetoDeTrabalho;
  const bool indisponivel = area->projetoIndisponivel;

  std::string ondeRoda;
  if (!modoPlano && !ferramentas.empty()) {
    std::string identidade = conversa.id();
    if (conversa.segundoPlano && !conversa.conversaPaiId.empty()) identidade = conversa.conversaPaiId;
    auto descrever = _ondeRoda(identidade, codigo, projeto);
    ondeRoda = co_await std::move(descrever);
  }

  std::vector<std::string> blocos;
  auto somar = [&](std::string bloco) {
    if (!bloco.empty()) blocos.push_back(std::move(bloco));
  };
  const std::string personalidade = base::aparar(instrucaoDePersonalidade(nucleo(a).store));
  somar(personalidade);
  if (modoPlano) somar(kModoPlano);
  somar(t(kTrabalhoLongo));
  somar(t(kTextoPronto));
  somar(area->instrucoes);
  somar(area->contextoDaMemoria);
  somar(area->contextoDoMapa);
  somar(area->blocoDeMemoria);
  somar(t(kMemoria));
  if (conversa.zu && modosDaConversa(a).podeZu()) somar(kZu);
  if (perfil.usaContaOficial() && codigo && !indisponivel) {
    somar(t(kClienteOficial));
  } else if (!ferramentas.empty() && !indisponivel) {
    somar(instrucaoDeFerramentas(ferramentas, projeto));
    const bool delega = std::any_of(ferramentas.begin(), ferramentas.end(),
                                    [](const FerramentaSpec& f) { return f.nome == "delegar_em_segundo_plano"; });
    if (delega) {
      auto& perfis = PerfisAgente::instance();
      const std::string conta = base::aparar(conversa.conta).empty() ? perfis.contaLocal()
                                                                     : base::minusculas(base::aparar(conversa.conta));
      somar(perfis.instrucaoPara(conta, base::aparar(conversa.projeto)));
    }
  }
  if (area->areaIsolada) somar(kAreaIsolada);
  if (indisponivel) {
    somar("O projeto \"" + nomeDoProjeto +
          "\" pertence a esta conversa, mas não está disponível neste aparelho. Não crie nem procure arquivos em "
          "outro lugar e não use a pasta pessoal como alternativa.");
  }
  somar(ondeRoda);
  if (const std::string mcp = motorDeTurnos(a)._instrucaoMcpDe(conversa); !mcp.empty()) {
    if (!perfil.usaContaOficial()) {
      somar(mcp);
    } else if (runtimeOficialRecebeMcp(perfil.runtimeId) && (!projeto || projeto->onde == OndeMora::local)) {
      somar(motorDeTurnos(a)._instrucaoMcpDe(conversa, true));
    } else {
      somar(kMcpForaDoClienteOficial);
    }
  }
  const std::string daConversa = base::aparar(conversa.systemPrompt);
  if (daConversa != base::aparar(nucleo(a).store.globalSystemPrompt()) && daConversa != personalidade)
    somar(daConversa);
  somar(base::aparar(perfil.systemPrompt));
  if (const std::string origem = base::aparar(conversa.origem);
      !origem.empty() && origem != "dazudir" && origem != "Agentes encontrados") {
    // A notice conversation (the companion's and the found agents' are local
    // origins): the model answers at once and knows what became of the reply.
    const auto& encaminhamentos = planoDaConversa(a).encaminhamentosDosAvisos;
    const auto e = encaminhamentos.find(conversa.id());
    somar(instrucaoDeAvisoDoAgente(conversa.origem, sincronizacaoDaConta(a).souAdmin(),
                                   e == encaminhamentos.end() ? nullptr : &e->second));
  }

  std::string r;
  for (const auto& b : blocos) {
    if (!r.empty()) r += "\n\n";
    r += b;
  }
  co_return r;
}

} // namespace zerezi
