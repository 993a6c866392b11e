#include "ui/admin_account_sheet/leitura_da_ficha.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include <glib.h>

#include "base/texto.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"

namespace zerezi::ficha_conta {

json mapa(const json& origem, std::string_view chave) {
  if (!origem.is_object()) return json::object();
  auto it = origem.find(chave);
  return it != origem.end() && it->is_object() ? *it : json::object();
}

std::vector<json> mapas(const json& valor) {
  std::vector<json> r;
  if (!valor.is_array()) return r;
  for (const json& e : valor)
    if (e.is_object()) r.push_back(e);
  return r;
}

std::int64_t contagem(const json& valor) {
  if (valor.is_number_integer()) return valor.get<std::int64_t>();
  if (valor.is_number_float()) {
    const double d = valor.get<double>();
    return std::isfinite(d) ? static_cast<std::int64_t>(std::trunc(d)) : 0;
  }
  return 0;
}

std::int64_t contagem(const json& origem, std::string_view chave) {
  if (!origem.is_object()) return 0;
  auto it = origem.find(chave);
  return it == origem.end() ? 0 : contagem(*it);
}

bool marcado(const json& origem, std::string_view chave) {
  if (!origem.is_object()) return false;
  auto it = origem.find(chave);
  return it != origem.end() && it->is_boolean() && it->get<bool>();
}

std::string texto(const json& origem, std::string_view chave, std::string_view padrao) {
  if (!origem.is_object()) return std::string(padrao);
  auto it = origem.find(chave);
  if (it == origem.end() || it->is_null()) return std::string(padrao);
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::optional<long long> inteiro(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  long long v = 0;
  auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (erro != std::errc{} || fim != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string numero(const json& valor) {
  std::int64_t n = 0;
  if (valor.is_number()) {
    n = contagem(valor);
  } else if (!valor.is_null()) {
    const std::string s = valor.is_string() ? valor.get<std::string>() : valor.dump();
    n = inteiro(base::aparar(s)).value_or(0);
  }
  return formatos::formatarNumero(static_cast<double>(n));
}

bool suspensa(const json& conta) { return texto(conta, "papel", "user") == "pending"; }
bool administrador(const json& conta) { return texto(conta, "papel", "user") == "admin"; }

std::string papelBonito(const json& conta) {
  const std::string r = base::aparar(texto(conta, "rotulo"));
  if (r == "usuario") return t("Usuário");
  if (!r.empty()) {
    // Upper-cases the first character, accents included.
    const gchar* resto = g_utf8_next_char(r.c_str());
    gchar* primeira = g_utf8_strup(r.c_str(), resto - r.c_str());
    std::string s = std::string(primeira) + resto;
    g_free(primeira);
    return s;
  }
  const std::string papel = texto(conta, "papel", "user");
  if (papel == "admin") return t("Administrador");
  if (papel == "pending") return t("Suspenso");
  return t("Usuário");
}

std::string rotuloDoPlano(const json& conta) {
  const json plano = mapa(conta, "plano");
  for (const char* k : {"nome", "code"})
    if (std::string s = texto(plano, k); !base::aparar(s).empty()) return s;
  return "—";
}

std::string data(std::int64_t segundos) {
  return formatos::formatarDataEpoch(segundos, {.incluirAno = true, .incluirHora = true});
}

std::string quando(std::int64_t s, std::int64_t agora) {
  if (s < 1) return "—";
  const std::int64_t idade = agora - s;
  if (idade < 60) return t("agora");
  if (idade < 3600) return std::to_string(idade / 60) + " min";
  if (idade < 86400) return std::to_string(idade / 3600) + " h";
  if (idade < 30 * 86400) return std::to_string(idade / 86400) + " d";
  const std::string d = data(s);
  return d.substr(0, d.find(" · "));
}

std::string duracao(std::int64_t s) {
  if (s < 1) return "—";
  const std::int64_t h = s / 3600, m = (s % 3600) / 60;
  return h == 0 ? std::to_string(m) + "min" : std::to_string(h) + "h " + std::to_string(m) + "min";
}

std::int64_t maximo(const std::vector<json>& lista, std::string_view chave) {
  std::int64_t m = 0;
  for (const json& e : lista) m = std::max(m, contagem(e, chave));
  return m;
}

std::optional<std::string> reiniciaEm(const json& reinicia) {
  const std::int64_t s = contagem(reinicia, "dia_em");
  if (s < 1) return std::nullopt;
  if (s >= 86400) {
    const auto d = static_cast<std::int64_t>(std::llround(static_cast<double>(s) / 86400.0));
    if (d <= 1) return std::string(t("amanhã"));
    return std::string(t("em")) + " " + std::to_string(d) + " " + t("dias");
  }
  const std::int64_t h = s / 3600, m = (s % 3600) / 60;
  if (h > 0) return std::string(t("em")) + " " + std::to_string(h) + "h " + std::to_string(m) + "min";
  return std::string(t("em")) + " " + std::to_string(m) + "min";
}

std::string estadoRotulo(const std::string& estado) {
  if (estado == "ativo") return t("ativo");
  if (estado == "caido") return t("pausado (origem não confere)");
  if (estado == "retirado") return t("retirado pelo admin");
  if (estado == "suspenso") return t("pausado (serviço do cliente inativo)");
  if (estado == "aguardando_admin") return t("aguardando aprovação");
  if (estado == "removido") return t("desvinculado");
  return t(estado.c_str());
}

int alturaDaFicha(int alturaDaJanela) {
  return std::clamp(static_cast<int>(alturaDaJanela * 0.91), 420, 820);
}

Ajuste ajusteDeSuspensao(const json& conta) {
  if (suspensa(conta))
    return {"ativar", "", json::object(), t("Reativar esta conta?"), t("A pessoa voltará a acessar o Zerezi."), false};
  return {"desativar", "", json::object(), t("Suspender esta conta?"),
          t("A pessoa perderá o acesso até que a conta seja reativada."), true};
}

Ajuste ajusteDeRotulo(const json& conta) {
  return {"rotulo", texto(conta, "rotulo") == "gerente" ? "admin" : "gerente", json::object(),
          t("Alterar identificação visual?"),
          t("Gerente é apenas um rótulo: as permissões continuam sendo de administrador."), false};
}

Ajuste ajusteDoLinkDeTroca() {
  return {"reset_senha", "", json::object(), t("Mandar link de troca?"),
          t("A pessoa receberá uma mensagem para redefinir a própria senha."), false};
}

Ajuste ajusteDoCoder(const json& conta) {
  if (marcado(mapa(conta, "brenlo_coder"), "liberado"))
    return {"brenlo_coder", "desligar", json::object(), t("Tirar o Brenlo Coder desta conta?"),
            t("A pessoa deixa de ver o modelo na lista. Conversas já feitas continuam lá."), true};
  return {"brenlo_coder", "ligar", json::object(), t("Liberar o Brenlo Coder?"),
          t("A conta passa a ver o modelo, com limite por hora, dia e semana. Ele roda no motor da casa e não dá "
            "acesso a nada do ecossistema."),
          false};
}

Ajuste ajusteDeVoltarAosLimites() {
  return {"uso_limitado", "", json{{"motivo", "Revogação administrativa"}}, t("Voltar aos limites do plano?"),
          t("A conta continuará no mesmo plano e com a mesma cobrança; somente a cota voltará a valer."), false};
}

Ajuste ajusteDeVoltarACobranca() {
  return {"voltar_cobranca", "", json{{"motivo", "Isenção encerrada pelo administrador"}},
          t("Voltar à cobrança normal?"),
          t("O plano e os limites permanecem; o valor normal volta a valer no próximo período."), false};
}

Ajuste ajusteDeEcossistema(const std::string& acao, const std::string& rotulo) {
  if (acao == "rotulo_eco_retirar")
    return {acao, rotulo, json::object(), t("Retirar o selo do ecossistema?"),
            t("A conta perde o modelo da casa sem limite e o Suporte Zu. Nada da conta é apagado."), true};
  return {acao, rotulo, json::object(), t("Marcar a conta do ecossistema?"),
          t("O servidor confere a origem (produtor ativo no Pralico ou serviço ativo na Tamsel) e libera o modelo da "
            "casa sem limite e o Suporte Zu."),
          false};
}

namespace {
std::size_t caracteres(const std::string& s) { return static_cast<std::size_t>(g_utf8_strlen(s.c_str(), -1)); }
} // namespace

Decisao decidirCredito(const std::string& nome, const std::string& tipo, const std::string& creditosDigitados,
                       const std::string& motivoDigitado, const std::string& uuid) {
  const std::string creditos = base::aparar(creditosDigitados), motivo = base::aparar(motivoDigitado);
  const auto lido = formatos::parsearNumeroLocalizado(creditos);
  if (creditos.empty() || caracteres(motivo) < 3 || !lido || !(*lido > 0))
    return {std::nullopt, t("Informe o valor e o motivo do crédito.")};
  const std::string dinheiro = formatos::formatarDinheiro(static_cast<std::int64_t>(std::llround(*lido * 100)));
  Ajuste a{"creditar", creditos,
           json{{"tipo", tipo}, {"creditos", creditos}, {"motivo", motivo}, {"request_id", "credito-" + uuid}},
           t("Confirmar crédito manual?"),
           nome + " · " + dinheiro + " · " + (tipo == "presente" ? t("presente") : t("correção")) + ".", false};
  return {std::move(a), {}};
}

Decisao decidirRedefinicoes(const std::string& quantidadeDigitada, const std::string& validadeDigitada,
                            const std::string& motivo, const std::string& uuid) {
  const auto q = inteiro(base::aparar(quantidadeDigitada)), v = inteiro(base::aparar(validadeDigitada));
  if (!q || !v || *q < 1 || *q > 20 || *v < 1 || *v > 365)
    return {std::nullopt, t("Informe quantidade de 1 a 20 e validade de 1 a 365 dias.")};
  Ajuste a{"presente_reset_uso", std::to_string(*q),
           json{{"validade_dias", *v}, {"motivo", base::aparar(motivo)}, {"request_id", "reset-uso-" + uuid}},
           t("Presentear redefinições"),
           std::to_string(*q) + " × " + t("Redefinições completas") + " · " + std::to_string(*v) + " " + t("dias"),
           false};
  return {std::move(a), {}};
}

Decisao decidirUsoLivre(const std::string& diasDigitados, const std::string& motivo) {
  std::string dias = base::aparar(diasDigitados);
  if (dias.empty()) dias = "0";
  const auto n = inteiro(dias);
  if (!n || *n < 0 || *n > 3650) return {std::nullopt, t("Informe de 0 a 3650 dias.")};
  const std::string texto =
      *n > 0 ? std::string(t("A conta usará o Zerezi sem cota por")) + " " + std::to_string(*n) + " " +
                   t("dias. O plano e a cobrança não mudam.")
             : std::string(t("A conta usará o Zerezi sem cota, sem data para vencer. O plano e a cobrança não mudam."));
  Ajuste a{"uso_livre", std::to_string(*n), json{{"motivo", base::aparar(motivo)}}, t("Confirmar uso livre?"), texto,
           false};
  return {std::move(a), {}};
}

Decisao decidirIsencao(const std::string& motivoDigitado) {
  const std::string motivo = base::aparar(motivoDigitado);
  if (caracteres(motivo) < 3) return {std::nullopt, t("Informe o motivo da isenção.")};
  Ajuste a{"isentar_cobranca", motivo, json{{"motivo", motivo}}, t("Confirmar isenção de cobrança?"),
           t("A conta continuará no plano atual e sem cobrança enquanto a isenção estiver ativa."), false};
  return {std::move(a), {}};
}

std::optional<Ajuste> decidirMensagem(const std::string& digitado) {
  const std::string texto = base::aparar(digitado);
  if (caracteres(texto) < 3) return std::nullopt;
  return Ajuste{"mensagem", texto, json::object(), {}, {}, false};
}

std::optional<Ajuste> decidirSenha(const std::string& digitada) {
  std::string senha = base::aparar(digitada);
  if (caracteres(senha) < 8) return std::nullopt;
  return Ajuste{"senha", std::move(senha), json::object(), {}, {}, false};
}

std::optional<std::string> problemaDaSenha(const std::string& nova, const std::string& confirmacao) {
  if (caracteres(base::aparar(nova)) < 8) return std::string(t("Pelo menos 8 caracteres. A pessoa é avisada na caixa dela."));
  if (nova != confirmacao) return std::string(t("As duas senhas não são iguais."));
  return std::nullopt;
}

} // namespace zerezi::ficha_conta
