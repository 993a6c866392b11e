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

namespace zerezi {

std::string instrucaoDeAvisoDoAgente(const std::string& origem, bool souAdmin, const EncaminhamentoDoAviso* e) {
  std::string o = base::aparar(origem);
  if (o.empty()) o = "o agente";
  std::string r =
      "Esta conversa é um aviso enviado por " + o +
      "; o texto do aviso está no início da conversa. Responda como num chat normal, na hora e com conteúdo: use o "
      "aviso como contexto e responda a pergunta de verdade. Conversa casual (agradecimento, comemoração) você "
      "responde em uma frase curta e natural. Nunca diga que ainda vai olhar, que não abriu o status ou que responde "
      "depois sem trazer o conteúdo agora; se um dado não está no aviso nem nas ferramentas, diga exatamente o que "
      "falta.";
  if (souAdmin)
    r += " Quando a pergunta for sobre o estado atual (tarefas e fila de agentes, etapa de uma publicação, versões "
         "publicadas por canal), consulte antes as ferramentas de leitura da casa disponíveis (por exemplo "
         "fila_de_agentes) e responda com o fato que elas mostram.";
  if (e) {
    if (const std::string estado = base::aparar(e->estado); !estado.empty())
      r += " Estado atual da casa, lido agora no servidor (use para responder sobre tarefas, fila e versões "
           "publicadas; é dado conferido, não diga que não conferiu):\n" +
           estado + "\n";
  }
  if (e && !e->pedidoDeAcao) {
    r += " A última mensagem da pessoa não é pedido de ação: responda você mesmo, agora; não diga que um agente vai "
         "cuidar dela.";
  } else if (e && e->encaminhado) {
    std::string d = base::aparar(e->agente);
    if (d.empty()) d = o;
    r += " A última mensagem da pessoa é um pedido de ação e JÁ FOI encaminhada a " + d +
         ", que vai aplicar e responder nesta mesma conversa. Não crie tarefa, não encaminhe de novo e não execute a "
         "ação: confirme em uma linha o que foi encaminhado e a quem. Se a mensagem também tiver uma pergunta, "
         "responda-a.";
  } else if (e && e->acaoRecusada) {
    r += " A última mensagem da pessoa pede uma ação, mas nenhum agente aplica pedidos por este aviso. Diga isso em "
         "uma linha e, se der, responda o que a pessoa quer saber. Não crie tarefa nem execute a ação por conta "
         "própria.";
  } else if (e) {
    r += " A última mensagem da pessoa pede uma ação, mas não foi possível encaminhá-la a " + o +
         " agora (sem conexão com o servidor). Diga isso em uma linha e sugira repetir em instantes. Não crie tarefa "
         "nem execute a ação por conta própria.";
  } else {
    r += " Uma decisão da pessoa (aprova, recusa, pode seguir) é lida e aplicada por " + o +
         ". Não crie tarefa nem repita a ação pedida no aviso.";
  }
  return r;
}

} // namespace zerezi
