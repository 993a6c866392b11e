#include "mensagens/estado/envio_do_site.hpp"

#include <glib.h>

#include "mensagens/estado/mensageiros.hpp"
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

} // namespace envio_do_site_detalhe

namespace eds = envio_do_site_detalhe;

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

bool EnvioSiteChatwoot::numeroValido(std::string_view texto) {
  if (texto.empty() || texto.size() > 10 || texto[0] < '1' || texto[0] > '9') return false;
  std::int64_t n = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n <= 2147483647;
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

std::string EnvioSiteChatwoot::novaOperacao() {
  gchar* u = g_uuid_string_random();
  std::string r = u;
  g_free(u);
  return r;
}

} // namespace zerezi
