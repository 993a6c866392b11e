#include "mensagens/telas/conversa_mensagens_regras.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/estado/acoes_conversa_textos.hpp"
#include "mensagens/estado/envio_do_site.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/conversa_entre_pessoas.hpp"

namespace zerezi::conversa_mensagens {

namespace conversa_mensagens_regras_detalhe {

using acoes_conversa_textos::textoAcaoMensagem;

// Lenient reading of a service object: a missing or non-text key is empty.
std::string textoDe(const nlohmann::ordered_json& o, const char* chave) {
  if (!o.is_object()) return {};
  auto it = o.find(chave);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double numeroDe(const nlohmann::ordered_json& o, const char* chave) {
  if (!o.is_object()) return 0;
  auto it = o.find(chave);
  return it != o.end() && it->is_number() ? it->get<double>() : 0;
}

} // namespace conversa_mensagens_regras_detalhe

using acoes_conversa_textos::textoAcaoMensagem;

int limiteDaLeitura(bool primeira, std::size_t carregadas) {
  if (primeira || carregadas < static_cast<std::size_t>(kPaginaDaConversa)) return kPaginaDaConversa;
  return static_cast<int>(carregadas) + 5;
}

std::optional<std::string> primeiraNaoLida(const std::vector<MensagemMsg>& mensagens, std::int64_t naoLidas) {
  if (naoLidas <= 0) return std::nullopt;
  std::vector<const MensagemMsg*> entrada;
  for (const auto& m : mensagens)
    if (m.autorEfetivo() == "visitante") entrada.push_back(&m);
  if (entrada.empty()) return std::nullopt;
  const std::int64_t n = static_cast<std::int64_t>(entrada.size());
  const std::int64_t i = std::clamp<std::int64_t>(n - naoLidas, 0, n - 1);
  return entrada[static_cast<std::size_t>(i)]->id;
}

ItemDaConversa itemDaMensagem(const MensagemMsg& m, const std::string& conversaId) {
  const std::string autor = m.autorEfetivo();
  ItemDaConversa item;
  item.id = m.id;
  item.autor = autor + ":" + (autor == "visitante" ? conversaId : m.porId);
  item.quando = m.ts;
  item.minha = autor != "visitante";
  item.sistema = m.interna;
  return item;
}

AtividadeAoVivo atividadeAoVivo(const nlohmann::ordered_json* quemResponde, std::int64_t agora) {
  using namespace conversa_mensagens_regras_detalhe;
  if (!quemResponde || !quemResponde->is_object()) return {};
  const double ate = numeroDe(*quemResponde, "ate");
  if (ate > 0 && static_cast<double>(agora) > ate) return {};
  std::string estado = "digitando";
  if (auto it = quemResponde->find("estado"); it != quemResponde->end() && it->is_string()) estado = it->get<std::string>();
  const std::string nome = textoDe(*quemResponde, "nome");
  AtividadeAoVivo a;
  a.ia = estado == "pensando" || estado == "escrevendo" || estado == "conferindo";
  if (estado == "gravando") a.texto = nome + " " + t("gravando áudio…");
  else if (estado == "pensando") a.texto = t("IA pensando…");
  else if (estado == "conferindo") a.texto = t("Conferindo informações…");
  else if (estado == "escrevendo") a.texto = t("IA escrevendo…");
  else a.texto = nome + " " + t("digitando…");
  return a;
}

std::vector<FaixaDaConversa> faixasDaConversa(const EstadoOperacionalConversa& op, std::string_view caixaId,
                                              const std::optional<ConversaMsg>& conversa, bool podeDevolver,
                                              std::int64_t agora) {
  using namespace conversa_mensagens_regras_detalhe;
  std::vector<FaixaDaConversa> r;
  if (op.precisa) {
    const std::string motivo = textoDe(op.precisa->json(), "motivo");
    r.push_back({"mensagens-faixa-precisa", "dialog-warning-symbolic",
                 rotuloDoMotivo(motivo) + " · " + t("A IA não responde esta conversa até você devolver."),
                 podeDevolver});
  }
  if (op.quemResponde) {
    r.push_back({"mensagens-faixa-respondendo", "avatar-default-symbolic",
                 textoDe(op.quemResponde->json(), "nome") + " " + t("está respondendo esta conversa agora."), false});
  }
  const std::string_view canal = caixaId.substr(0, caixaId.find(':'));
  if (canal == "line") {
    r.push_back({"mensagens-faixa-line-push", "dialog-information-symbolic",
                 t("Quando o token de resposta não estiver disponível, o envio usa push e conta na cota mensal do seu "
                   "plano LINE."),
                 false});
  }
  const Mensageiros::Ptr mensageiro = Mensageiros::de(canal);
  if (conversa && mensageiro && mensageiro->temJanela24h()) {
    const std::int64_t janela = conversa->janelaS(agora);
    if (janela > 0 && janela <= 10800) {
      const std::int64_t horas = (janela + 3599) / 3600;
      r.push_back({"", "alarm-symbolic",
                   std::string(t("A janela de 24 horas fecha em")) + " " + std::to_string(horas) + "h. " +
                       (mensageiro->humanoAte7Dias()
                            ? t("Depois disso, só uma pessoa responde, como atendimento humano, por até 7 dias.")
                            : t("Depois disso, só modelos aprovados.")),
                   false});
    }
    if (mensageiro->humanoAte7Dias() && janela == 0 && conversa->humanoS(agora) >= 1) {
      r.push_back({"mensagens-faixa-atendimento-humano", "avatar-default-symbolic",
                   t("Passaram 24 horas: a sua resposta vai como atendimento humano (a Meta permite até 7 dias). A IA "
                     "não responde esta conversa agora."),
                   false});
    }
  }
  return r;
}

std::vector<std::string> etiquetasDoTexto(std::string_view texto) {
  std::vector<std::string> r;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find(',', inicio);
    if (fim == std::string_view::npos) fim = texto.size();
    std::string peca = base::aparar(texto.substr(inicio, fim - inicio));
    if (!peca.empty()) r.push_back(std::move(peca));
    inicio = fim + 1;
  }
  return r;
}

std::string avisoDoEncaminhamento(const EnvioDaConversa& envio) {
  const std::string status = envio.mensagem ? envio.mensagem->status : std::string();
  if (status == "uncertain")
    return textoEnvioSite("Envio ainda não confirmado. Verifique o estado antes de enviar novamente.");
  if (status == "failed") return textoEnvioSite("A mensagem não foi enviada.");
  return textoAcaoMensagem("Cópia enviada.");
}

const std::vector<std::string>& reacoesDaConversa() {
  static const std::vector<std::string> r = {"👍", "\u2764\uFE0F", "😂", "😮", "😢", "🙏", ""};
  return r;
}

} // namespace zerezi::conversa_mensagens
