#include "equipe/telas/registro_da_equipe.hpp"

#include <glib.h>

#include <cstdio>
#include <ctime>

#include "equipe/telas/tarefas_da_equipe.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace registro_da_equipe_detalhe {

// The theme's nearest symbolic icons for the log's pictures, in one place.
constexpr const char* kBandeira = "emoji-flags-symbolic";
constexpr const char* kEntrar = "application-exit-rtl-symbolic";
constexpr const char* kSair = "system-log-out-symbolic";
constexpr const char* kConvidar = "contact-new-symbolic";
constexpr const char* kCancelar = "process-stop-symbolic";
constexpr const char* kAdmin = "security-high-symbolic";
constexpr const char* kCanal = "user-bookmarks-symbolic";
constexpr const char* kBrilho = "starred-symbolic";
constexpr const char* kLixo = "user-trash-symbolic";
constexpr const char* kAjuste = "preferences-system-symbolic";
constexpr const char* kArquivo = "package-x-generic-symbolic";
constexpr const char* kPagamento = "auth-smartcard-symbolic";

struct Acao {
  const char* codigo;
  const char* rotulo;
  const char* grupo;
  const char* icone;
  std::uint32_t cor;
};

constexpr Acao kAcoes[] = {
    {"criou", "criou a equipe", "ajustes", kBandeira, 0x2563EB},
    {"entrou", "entrou", "pessoas", kEntrar, 0x16A34A},
    {"saiu", "saiu", "pessoas", kSair, 0xDC2626},
    {"removeu", "removeu", "pessoas", kSair, 0xDC2626},
    {"convidou", "convidou", "pessoas", kConvidar, 0x0891B2},
    {"recusou", "recusou o convite", "pessoas", kCancelar, 0x64748B},
    {"promoveu", "promoveu a admin", "pessoas", kAdmin, 0x7C3AED},
    {"rebaixou", "tirou o admin de", "pessoas", kAdmin, 0x7C3AED},
    {"transferiu", "passou a posse para", "pessoas", kAdmin, 0x7C3AED},
    {"criou_link", "criou um link de convite", "pessoas", kConvidar, 0x0891B2},
    {"cancelou_convite", "cancelou um convite", "pessoas", kCancelar, 0x64748B},
    {"criou_canal", "criou o canal", "conversas", kCanal, 0x2563EB},
    {"criou_grupo", "criou o grupo", "conversas", kCanal, 0x2563EB},
    {"compartilhou", "compartilhou a conversa", "conversas", kBrilho, 0x9333EA},
    {"apagou_conversa", "apagou a conversa", "conversas", kLixo, 0xDC2626},
    {"tirou_conversa", "tirou da equipe a conversa de", "conversas", kAjuste, 0x0D9488},
    {"trouxe_conversa", "trouxe para a equipe a conversa", "conversas", kBrilho, 0x9333EA},
    {"pessoas_conversa", "mudou quem está numa conversa:", "conversas", kAjuste, 0x0D9488},
    {"arquivou_canal", "arquivou o canal", "conversas", kArquivo, 0x64748B},
    {"desarquivou_canal", "desarquivou o canal", "conversas", kArquivo, 0x64748B},
    {"apagou_mensagem", "apagou uma mensagem de", "moderacao", kLixo, 0xDC2626},
    {"denunciou", "denunciou uma mensagem de", "moderacao", kBandeira, 0xEA580C},
    {"renomeou", "renomeou a equipe para", "ajustes", kAjuste, 0x0D9488},
    {"equipe_paga", "mudou \"a equipe paga\":", "ajustes", kPagamento, 0xCA8A04},
    {"mudou_logo", "trocou a logo da equipe", "ajustes", kAjuste, 0x0D9488},
    {"tirou_logo", "tirou a logo da equipe", "ajustes", kAjuste, 0x0D9488},
    {"mudou_descricao", "mudou a descrição da equipe", "ajustes", kAjuste, 0x0D9488},
    {"mudou_permissoes", "mudou as permissões da equipe", "ajustes", kAjuste, 0x0D9488},
    {"mudou_ponte", "mudou quem a IA consulta para", "ajustes", kAjuste, 0x0D9488},
};

constexpr Acao kOutraAcao = {"", nullptr, "ajustes", kAjuste, 0x0D9488};

const Acao& acaoDe(std::string_view codigo) {
  for (const Acao& a : kAcoes)
    if (codigo == a.codigo) return a;
  return kOutraAcao;
}

CorRgb corDe(std::uint32_t rgb) {
  return CorRgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb)};
}

struct Dia {
  int ano = 0, mes = 0, dia = 0;
  friend bool operator==(const Dia&, const Dia&) = default;
};

Dia diaLocal(std::int64_t segundos) {
  GDateTime* d = g_date_time_new_from_unix_local(segundos);
  if (!d) return {};
  Dia r{g_date_time_get_year(d), g_date_time_get_month(d), g_date_time_get_day_of_month(d)};
  g_date_time_unref(d);
  return r;
}

} // namespace registro_da_equipe_detalhe

namespace rde = registro_da_equipe_detalhe;

const FiltroDoRegistro kFiltrosDoRegistro[5] = {
    {"todos", "Tudo", "view-app-grid-symbolic"},
    {"pessoas", "Pessoas", "system-users-symbolic"},
    {"conversas", "Conversas", "chat-message-new-symbolic"},
    {"ajustes", "Ajustes", rde::kAjuste},
    {"moderacao", "Moderação", rde::kBandeira},
};

std::string rotuloDaAcaoDaEquipe(std::string_view acao) {
  const rde::Acao& a = rde::acaoDe(acao);
  if (!a.rotulo) return std::string(acao);
  return t(a.rotulo);
}

std::string grupoDaAcao(std::string_view acao) { return rde::acaoDe(acao).grupo; }

IconeDaAcao iconeDaAcao(std::string_view acao) {
  const rde::Acao& a = rde::acaoDe(acao);
  return IconeDaAcao{a.icone, rde::corDe(a.cor)};
}

std::string detalheDoRegistro(std::string_view acao, std::string_view detalhe) {
  if (acao == "mudou_permissoes") return {};
  if (acao == "equipe_paga") return detalhe == "ligada" ? t("ligada") : t("desligada");
  if (acao == "entrou") {
    if (detalhe == "link") return t("pelo link");
    if (detalhe == "email") return t("pelo convite por e-mail");
  }
  return std::string(detalhe);
}

std::string diaDoRegistro(std::int64_t quando, std::int64_t agora) {
  if (agora < 0) agora = static_cast<std::int64_t>(std::time(nullptr));
  const rde::Dia dia = rde::diaLocal(quando);
  if (dia == rde::diaLocal(agora)) return t("Hoje");
  if (dia == rde::diaLocal(agora - 86400)) return t("Ontem");
  char texto[32];
  std::snprintf(texto, sizeof texto, "%02d/%02d/%d", dia.dia, dia.mes, dia.ano);
  return texto;
}

EntradaDoRegistro lerEntradaDoRegistro(const nlohmann::json& entrada) {
  EntradaDoRegistro r;
  if (!entrada.is_object()) return r;
  r.acao = textoDoCampoDaEquipe(entrada, "acao");
  r.ator = textoDoCampoDaEquipe(entrada, "ator");
  r.alvo = textoDoCampoDaEquipe(entrada, "alvo");
  r.detalhe = textoDoCampoDaEquipe(entrada, "detalhe");
  auto q = entrada.find("quando");
  if (q != entrada.end() && q->is_number()) {
    const double v = q->get<double>();
    // Far outside any clock: read as absent rather than overflow.
    if (v > -1e15 && v < 1e15) r.quando = static_cast<std::int64_t>(v);
  }
  return r;
}

std::vector<LinhaDoRegistro> linhasDoRegistro(const std::vector<EntradaDoRegistro>& entradas, std::string_view filtro,
                                              std::int64_t agora) {
  std::vector<std::size_t> mantidas;
  std::vector<std::string> dias;
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    if (filtro != "todos" && grupoDaAcao(entradas[i].acao) != filtro) continue;
    mantidas.push_back(i);
    dias.push_back(diaDoRegistro(entradas[i].quando, agora));
  }
  std::vector<LinhaDoRegistro> r;
  std::string ultimo;
  for (std::size_t k = 0; k < mantidas.size(); ++k) {
    if (k == 0 || dias[k] != ultimo) {
      ultimo = dias[k];
      r.push_back(LinhaDoRegistro{ultimo, 0, false});
    }
    const bool fecha = k + 1 == mantidas.size() || dias[k + 1] != dias[k];
    r.push_back(LinhaDoRegistro{{}, mantidas[k], fecha});
  }
  return r;
}

} // namespace zerezi
