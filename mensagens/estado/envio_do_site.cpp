#include "mensagens/estado/envio_do_site.hpp"

#include <ctime>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace envio_do_site_detalhe {

struct LinhaDoSite {
  const char* pt;
  const char* en;
  const char* ja;
};

constexpr LinhaDoSite kTabela[] = {
    {"Dados do visitante", "Visitor details", "訪問者の情報"},
    {"Identificação recebida do site na data abaixo.", "Identity received from the website on the date below.",
     "以下の日時にサイトから受け取った本人情報です。"},
    {"Dados informados pelo visitante.", "Details provided by the visitor.", "訪問者が入力した情報です。"},
    {"Sem identificação confirmada pelo site.", "No identity confirmed by the website.",
     "サイトで確認された本人情報はありません。"},
    {"Este registro não confirma uma sessão atual nem concede acesso ao Zerezi.",
     "This record does not confirm a current session or grant access to Zerezi.",
     "この記録は現在のログイン状態の確認やZereziへのアクセス許可を示すものではありません。"},
    {"Nome", "Name", "名前"},
    {"E-mail", "Email", "メール"},
    {"Telefone", "Phone", "電話番号"},
    {"ID do cliente no site", "Customer ID on the website", "サイトの顧客ID"},
    {"Abrir cadastro no site", "Open customer record on the website", "サイトで顧客情報を開く"},
    {"Envio ainda não confirmado. Verifique o estado antes de enviar novamente.",
     "Sending is not confirmed yet. Check its status before sending again.",
     "送信はまだ確認できていません。再送する前に状態を確認してください。"},
    {"A mensagem não foi enviada.", "The message was not sent.", "メッセージは送信されませんでした。"},
    {"Verificar envio", "Check sending status", "送信状態を確認"},
    {"Este canal aceita mensagens de texto.", "This channel accepts text messages.",
     "このチャネルはテキストメッセージに対応しています。"},
};

bool hexMinusculo(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

using nlohmann::json;

[[noreturn]] void naoEnviada() { throw ErroDeEstadoMensagens(textoEnvioSite("A mensagem não foi enviada.")); }

// The session is current and the connected account of the same id is still
// bridged with a reply role.
void conferir(const SessaoDeMensagens& sessao, const ContaMensageiro& conta) {
  sessao.conferir();
  if (!caixaSiteChatwoot(conta)) naoEnviada();
  const ValorJson* objeto = MensagensEstado::instance().conta(conta.id());
  if (!objeto) naoEnviada();
  const ContaMensageiro ligada{json(objeto->json())};
  if (!caixaSiteChatwoot(ligada)) naoEnviada();
  const std::string papel = ligada.papel();
  if (papel != "dono" && papel != "administrar" && papel != "responder") naoEnviada();
}

std::string base(const ContaMensageiro& conta, std::string_view conversa) {
  if (!EnvioSiteChatwoot::numeroValido(conversa)) naoEnviada();
  return "/conta/" + conta.id() + "/conversa/" + std::string(conversa);
}

void incerta(MensagemMsg& m) {
  m.status = "uncertain";
  m.erro = textoEnvioSite("Envio ainda não confirmado. Verifique o estado antes de enviar novamente.");
}

[[noreturn]] void malformada() { throw ErroDeFormatoMensagens("cw_operacao_resposta"); }

bool ehTexto(const json& o, const char* chave, std::string_view valor) {
  auto it = o.find(chave);
  return it != o.end() && it->is_string() && it->get_ref<const std::string&>() == valor;
}

// The answer's verdict laid on the message; a malformed answer raises.
void aplicarResposta(MensagemMsg& m, const json& r) {
  if (!r.is_object()) malformada();
  auto ok = r.find("ok");
  if (ok == r.end() || !ok->is_boolean() || !ok->get<bool>()) malformada();
  auto op = r.find("operacao");
  if (op == r.end() || !op->is_object()) malformada();
  const std::string_view prefixo = EnvioSiteChatwoot::prefixoDoId;
  if (m.id.size() <= prefixo.size() || !ehTexto(*op, "id", std::string_view(m.id).substr(prefixo.size())))
    malformada();
  auto estado = op->find("estado");
  if (estado == op->end() || !estado->is_string()) malformada();
  const std::string& e = estado->get_ref<const std::string&>();
  auto mensagemId = op->find("mensagem_id");
  const bool semMensagem = !r.contains("mensagem") && (mensagemId == op->end() || mensagemId->is_null());
  if (e == "confirmada") {
    auto dada = r.find("mensagem");
    if (dada == r.end() || !dada->is_object()) malformada();
    auto minha = dada->find("minha");
    if (!ehTexto(*dada, "id", m.id) || !ehTexto(*dada, "conta", m.contaId) ||
        !ehTexto(*dada, "conversa", m.conversaId) || minha == dada->end() || !minha->is_boolean() ||
        !minha->get<bool>() || !ehTexto(*dada, "status", "sent"))
      malformada();
    if (mensagemId == op->end() || !mensagemId->is_string()) malformada();
    const std::string& mid = mensagemId->get_ref<const std::string&>();
    const std::string esperado =
        "cw.2." + m.contaId.substr(m.contaId.rfind('.') + 1) + "." + m.conversaId + ".";
    if (!mid.starts_with(esperado) || !EnvioSiteChatwoot::numeroValido(std::string_view(mid).substr(esperado.size())))
      malformada();
    m.status = "sent";
    m.erro.clear();
    return;
  }
  if (e == "em_envio" || e == "incerta") {
    if (!semMensagem) malformada();
    incerta(m);
    return;
  }
  if (e == "recusada") {
    if (!semMensagem) malformada();
    m.status = "failed";
    m.erro = textoEnvioSite("A mensagem não foi enviada.");
    return;
  }
  malformada();
}

std::size_t pontosDeCodigo(std::string_view texto) {
  std::size_t n = 0;
  for (unsigned char c : texto) n += (c & 0xC0) != 0x80;
  return n;
}

// Asks the service about a send; any answer that did not arrive or does not
// read leaves the message uncertain, never failed.
template <typename Pedir>
base::Tarefa<void> perguntarOuIncerta(MensagemMsg& m, Pedir pedir, const SessaoDeMensagens& sessao,
                                      const ContaMensageiro& conta) {
  bool respondida = false;
  try {
    auto envio = MensagensApi::executarNaSessao(sessao, pedir);
    const nlohmann::json resposta = co_await std::move(envio);
    conferir(sessao, conta);
    aplicarResposta(m, resposta);
    respondida = true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
  }
  if (!respondida) {
    conferir(sessao, conta);
    incerta(m);
  }
}

// Stores the verdict; a store that fails leaves the message uncertain.
base::Tarefa<void> guardarOuIncerta(MensagemMsg& m, std::shared_ptr<BancoMensagens> banco,
                                    const SessaoDeMensagens& sessao, const ContaMensageiro& conta) {
  bool guardada = false;
  try {
    auto guardar = MensagensEstado::instance().guardarEnviada(m, std::move(banco), &sessao);
    co_await std::move(guardar);
    guardada = true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
  }
  if (!guardada) {
    conferir(sessao, conta);
    incerta(m);
  }
}

} // namespace envio_do_site_detalhe

namespace eds = envio_do_site_detalhe;
using nlohmann::json;

IntencaoSiteJaGuardada::IntencaoSiteJaGuardada()
    : ErroDeEstadoMensagens(textoEnvioSite("Envio ainda não confirmado. Verifique o estado antes de enviar novamente.")) {}

bool caixaSiteChatwoot(const ContaMensageiro& conta) {
  if (conta.canal() != "site" || !conta.bridgeChatwoot()) return false;
  const std::string id = conta.id();
  return id == "site:cw.2.3" || id == "site:cw.2.6" || id == "site:cw.2.7";
}

std::string textoEnvioSite(std::string_view texto) { return textoEnvioSite(texto, Idioma::atual()); }

std::string textoEnvioSite(std::string_view texto, std::string_view idioma) {
  if (idioma == "pt") return std::string(texto);
  for (const auto& l : eds::kTabela)
    if (texto == l.pt) return idioma == "ja" ? l.ja : l.en;
  return std::string(texto);
}

std::optional<std::string> EnvioSiteChatwoot::operacaoDe(std::string_view mensagemId) {
  const std::string_view prefixo = prefixoDoId;
  if (mensagemId.substr(0, prefixo.size()) != prefixo) return std::nullopt;
  const std::string_view u = mensagemId.substr(prefixo.size());
  // 8-4-4-4-12, version 4, RFC 4122 variant.
  if (u.size() != 36 || u[8] != '-' || u[13] != '-' || u[18] != '-' || u[23] != '-') return std::nullopt;
  if (!eds::hexMinusculo(u.substr(0, 8)) || !eds::hexMinusculo(u.substr(9, 4)) || !eds::hexMinusculo(u.substr(14, 4)) ||
      !eds::hexMinusculo(u.substr(19, 4)) || !eds::hexMinusculo(u.substr(24, 12)))
    return std::nullopt;
  if (u[14] != '4') return std::nullopt;
  if (u[19] != '8' && u[19] != '9' && u[19] != 'a' && u[19] != 'b') return std::nullopt;
  return std::string(u);
}

base::Tarefa<MensagemMsg> EnvioSiteChatwoot::enviarTexto(ContaMensageiro conta, std::string conversa,
                                                         std::string texto, std::string aparelho, bool pelaIa,
                                                         std::string respondeA, std::string sugestao) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  eds::conferir(sessao, conta);
  const std::string caminho = eds::base(conta, conversa);
  if (base::aparar(texto).empty() || texto.find('\0') != std::string::npos ||
      !g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr) ||
      eds::pontosDeCodigo(texto) > maximoDeCaracteres || aparelho.empty())
    eds::naoEnviada();
  auto abrir = MensagensEstado::instance().banco(&sessao);
  std::shared_ptr<BancoMensagens> banco = co_await std::move(abrir);
  eds::conferir(sessao, conta);
  if (!banco || banco->dono() != sessao.conta()) eds::naoEnviada();

  MensagemMsg m;
  m.contaId = conta.id();
  m.conversaId = conversa;
  const std::string operacao = novaOperacao();
  m.id = prefixoDoId + operacao;
  m.ts = static_cast<std::int64_t>(std::time(nullptr));
  m.minha = true;
  m.origem = "app";
  m.tipo = "text";
  m.texto = texto;
  m.status = "sending";
  m.respondeA = respondeA;
  m.porId = sessao.conta();
  m.porNome = sessao.nome();
  m.autorTipo = "humano";

  // Kept before it goes: a send that may have happened is never lost.
  auto primeira = MensagensEstado::instance().guardarEnviada(m, banco, &sessao);
  co_await std::move(primeira);

  try {
    eds::conferir(sessao, conta);
    json corpo = {{"operacao_id", operacao}, {"texto", texto}, {"aparelho", aparelho}, {"bridge_chatwoot_v1", true}};
    if (!respondeA.empty()) corpo["responde_a"] = respondeA;
    if (pelaIa) corpo["pela_ia"] = true;
    if (!sugestao.empty()) corpo["sugestao"] = sugestao;
    auto pedir = [&caminho, &corpo]() { return MensagensApi::pedir("POST", caminho + "/texto", corpo, prazo); };
    auto envio = eds::perguntarOuIncerta(m, pedir, sessao, conta);
    co_await std::move(envio);
    auto segunda = eds::guardarOuIncerta(m, banco, sessao, conta);
    co_await std::move(segunda);
    eds::conferir(sessao, conta);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // Stored and maybe sent: the person must check it, never send it again.
    if (sessao.atual()) throw IntencaoSiteJaGuardada();
    throw;
  }
  co_return m;
}

base::Tarefa<MensagemMsg> EnvioSiteChatwoot::consultar(ContaMensageiro conta, MensagemMsg mensagem,
                                                       std::string aparelho) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  eds::conferir(sessao, conta);
  const std::optional<std::string> operacao = operacaoDe(mensagem.id);
  if (!operacao || mensagem.contaId != conta.id() || mensagem.autorEfetivo() == "visitante" ||
      mensagem.tipo != "text" || aparelho.empty())
    eds::naoEnviada();
  const std::string caminho = eds::base(conta, mensagem.conversaId);
  auto abrir = MensagensEstado::instance().banco(&sessao);
  std::shared_ptr<BancoMensagens> banco = co_await std::move(abrir);
  eds::conferir(sessao, conta);
  if (!banco || banco->dono() != sessao.conta()) eds::naoEnviada();
  auto ler = banco->mensagem(conta.id(), mensagem.id);
  std::optional<MensagemMsg> guardada = co_await std::move(ler);
  eds::conferir(sessao, conta);
  if (!guardada || guardada->conversaId != mensagem.conversaId) eds::naoEnviada();
  MensagemMsg m = std::move(*guardada);
  if (m.status != "sending" && m.status != "uncertain") co_return m;

  const std::string endereco = caminho + "/operacao/" + *operacao;
  const Consulta consulta{{"aparelho", aparelho}, {"bridge_chatwoot_v1", "1"}};
  auto pedir = [&endereco, &consulta]() {
    return MensagensApi::pedir("GET", endereco, json(nullptr), prazo, consulta);
  };
  auto pergunta = eds::perguntarOuIncerta(m, pedir, sessao, conta);
  co_await std::move(pergunta);
  auto guardar = eds::guardarOuIncerta(m, banco, sessao, conta);
  co_await std::move(guardar);
  eds::conferir(sessao, conta);
  co_return m;
}

std::string EnvioSiteChatwoot::novaOperacao() {
  gchar* u = g_uuid_string_random();
  std::string r = u;
  g_free(u);
  return r;
}

} // namespace zerezi
