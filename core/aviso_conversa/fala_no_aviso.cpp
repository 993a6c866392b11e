#include "core/aviso_conversa/fala_no_aviso.hpp"

#include <glib.h>

#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "base/texto.hpp"

namespace zerezi {
namespace {

constexpr const char* kDecisaoSolta =
    "^(sim|s|não|nao|n|pode|pode sim|sim pode|ok pode|bora|manda bala|vai lá|yes|no|go|はい|いいえ)$";
constexpr const char* kPedidoEmPergunta =
    "^(pode|podes|poderia|d[aá]\\s+pra|d[aá]\\s+para|consegue|can\\s+you|could\\s+you|will\\s+you)\\s";
constexpr const char* kPedidoDeAcao =
    "(^|[\\s,;.!])(aprov(a|o|e|ado|ada|ar)|recus(a|o|e|ado|ar)|rejeit(a|o|e|ado|ar)|cancel(a|e|ar)|"
    "pode\\s+(seguir|publicar|subir|mandar|liberar|continuar|aplicar|fazer|rodar|apagar|corrigir|refazer|promover|"
    "enviar)|publi(ca|que)|sob(e|a)|liber(a|e)|segue\\s+(em\\s+frente|com)|prossig\\w*|continu[ae]|fa[çz]a|faz|"
    "corrij\\w*|corrig(e|ir)|consert(e|a)|refa[çz]\\w*|rod[ae]|tent[ae]\\s+de\\s+novo|repit\\w*|paus[ae]|retom[ae]|"
    "apag[ae]|remov[ae]|revert[ae]|mand[ae]|envi[ae]|promov[ae]|go\\s+ahead|approve|reject|publish|deploy|fix|redo|"
    "retry|do\\s+it|承認|公開して|修正して|進めて)(?=$|[\\s,;.!?])";

const std::set<std::string_view>& palavrasCasuais() {
  static const std::set<std::string_view> p = {
      "aleluia", "valeu",  "vlw",      "obrigado", "obrigada", "obg",     "brigado",    "ok",       "okay",
      "blz",     "beleza", "show",     "top",      "legal",    "boa",     "massa",      "perfeito", "otimo",
      "ótimo",   "maravilha", "oba",   "eba",      "uhu",      "demais",  "lindo",      "kkk",      "kkkk",
      "haha",    "rs",     "certo",    "entendi",  "thanks",   "thank",   "you",        "great",    "nice",
      "cool",    "awesome", "yay",     "ありがとう", "やった",  "いいね",  "了解",       "finalmente", "até",
      "que",     "enfim",  "graças",   "gracas",   "a",        "deus",    "muito",      "mto",      "bom",
      "parabéns", "parabens", "sucesso", "uau",    "nossa",    "amém",    "amem"};
  return p;
}

bool casa(const char* padrao, const std::string& texto) {
  // Unicode-aware and case-blind; the patterns are fixed, so they compile.
  static thread_local std::map<const char*, GRegex*> compilados;
  GRegex*& r = compilados[padrao];
  if (!r) r = g_regex_new(padrao, G_REGEX_CASELESS, GRegexMatchFlags(0), nullptr);
  return r && g_regex_match(r, texto.c_str(), GRegexMatchFlags(0), nullptr);
}

// Punctuation runs and emoji become spaces, then the text is trimmed.
std::string normalizada(const std::string& t) {
  std::string r;
  bool emPontuacao = false;
  for (const char* p = t.c_str(); *p;) {
    const gunichar c = g_utf8_get_char(p);
    const char* prox = g_utf8_next_char(p);
    const bool pontuacao = std::string_view("!?.,;:~*_-").find(static_cast<char>(c)) != std::string_view::npos &&
                           c < 0x80;
    const bool emoji = (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF);
    if (pontuacao || c == 0x2026) {
      if (!emPontuacao) r += ' ';
      emPontuacao = true;
    } else if (emoji) {
      r += ' ';
      emPontuacao = false;
    } else {
      r.append(p, prox);
      emPontuacao = false;
    }
    p = prox;
  }
  return base::aparar(r);
}

} // namespace

FalaNoAviso classificarFalaNoAviso(const std::string& texto) {
  gchar* baixo = g_utf8_strdown(base::aparar(texto).c_str(), -1);
  const std::string t = baixo ? baixo : "";
  g_free(baixo);
  if (t.empty()) return FalaNoAviso::casual;
  const std::string n = normalizada(t);
  std::vector<std::string> palavras;
  gchar** partes = g_regex_split_simple("\\s+", n.c_str(), GRegexCompileFlags(0), GRegexMatchFlags(0));
  for (gchar** p = partes; p && *p; ++p)
    if (**p) palavras.emplace_back(*p);
  g_strfreev(partes);
  if (casa(kDecisaoSolta, n)) return FalaNoAviso::acao;
  const bool pergunta = t.find('?') != std::string::npos || t.find("？") != std::string::npos;
  if ((!pergunta || casa(kPedidoEmPergunta, n)) && casa(kPedidoDeAcao, t)) return FalaNoAviso::acao;
  if (pergunta || palavras.size() >= 6) return FalaNoAviso::pergunta;
  if (palavras.empty()) return FalaNoAviso::casual;
  for (const auto& p : palavras)
    if (!palavrasCasuais().contains(p)) return FalaNoAviso::pergunta;
  return FalaNoAviso::casual;
}

const char* nomeDaFalaNoAviso(FalaNoAviso fala) {
  switch (fala) {
    case FalaNoAviso::casual: return "casual";
    case FalaNoAviso::pergunta: return "pergunta";
    case FalaNoAviso::acao: return "acao";
  }
  return "casual";
}

} // namespace zerezi
