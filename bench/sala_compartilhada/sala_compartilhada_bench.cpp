// A shared room's first answer as a guest's copy meets it: a response of 500
// messages (people's messages with reactions and replies, the AI's answers
// with their model and sources) applied to the room's local conversation,
// which reads the conversation once, builds each copy with its author and
// writes it. Beside it, in the same run, the floor of the same work: the
// same 500 finished messages written with a bare Db upsert each. Prints the
// medians of the rounds and the ratio (goal: 2× at most).
//
// Run: build/bench/sala_compartilhada/sala_compartilhada_bench [messages] [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "bench/comum/figura.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/web_source.hpp"
#include "equipe/chat_compartilhado.hpp"

namespace {

using Relogio = std::chrono::steady_clock;
using nlohmann::json;
using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::Message;

double ms(Relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

json mensagemDaSala(int i) {
  const bool daIa = i % 3 == 2;
  json m = {{"id", "m" + std::to_string(i)},
            {"tipo", daIa ? "ia" : "texto"},
            {"ordem", i + 1},
            {"criada_em", 1700000000 + i / 4},
            {"texto", daIa ? "Aqui vai a resposta com os passos, o resumo e o que falta decidir sobre o pedido " +
                                 std::to_string(i) + "."
                           : "Alguém viu o pedido " + std::to_string(i) + "? Preciso fechar isso hoje."}};
  if (daIa) {
    m["extra"] = {{"modelo", "zu-1"}, {"fontes", {{{"title", "Fonte"}, {"link", "https://exemplo.com/" + std::to_string(i)}}}}};
  } else {
    m["autor_id"] = i % 2 ? "u-bia" : "u-caio";
    m["autor_nome"] = i % 2 ? "Bia" : "Caio";
    m["autor_foto"] = "/zu/equipe/foto/p.png";
    m["reacoes"] = {{"👍", {"u-ana"}}};
    if (i > 0) m["responde_a"] = "m" + std::to_string(i - 1);
  }
  return m;
}

// The same message as the copy ends up, for the floor.
Message pronta(const std::string& conversa, const json& sm, std::int64_t quando) {
  const bool daIa = sm["tipo"] == "ia";
  Message m("eq_" + sm["id"].get<std::string>(), conversa, daIa ? "assistant" : "user",
            {ContentPart::text(sm["texto"].get<std::string>())}, quando, quando);
  nlohmann::ordered_json autor = {{"sid", sm["id"]}, {"ordem", sm["ordem"]}};
  if (daIa) {
    autor["ia"] = true;
    m.model = "zu-1";
    m.sources.push_back(zerezi::WebSource("Fonte", sm["extra"]["fontes"][0]["link"].get<std::string>()));
  } else {
    autor["id"] = sm["autor_id"];
    autor["nome"] = sm["autor_nome"];
    autor["foto"] = sm["autor_foto"];
  }
  autor["responde_a"] = sm.value("responde_a", "");
  autor["reacoes"] = nlohmann::ordered_json(sm.value("reacoes", json::object()));
  autor["fixada"] = false;
  autor["encaminhada"] = false;
  m.definirAutor(autor);
  return m;
}

base::Tarefa<void> gravarTodas(zerezi::Db& db, std::vector<Message> mensagens) {
  for (auto& m : mensagens) {
    auto t = db.upsertMessage(std::move(m));
    co_await std::move(t);
  }
}

Conversation conversa(const std::string& id) {
  Conversation c(id, "ana@x.com", "conta-zerezi", "zu-1", "Sala", 1000, 1000);
  c.sincroniza = false;
  return c;
}

} // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
  const int rodadas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  gchar* raiz = g_dir_make_tmp("sala-compartilhada-bench-XXXXXX", nullptr);
  g_setenv("XDG_DATA_HOME", raiz, TRUE);
  zerezi::Db db;
  zerezi::ChatCompartilhado chat;
  zerezi::ChatCompartilhado::Ganchos g;
  g.db = &db;
  g.pessoa = [] { return std::pair<std::string, std::string>{"u-ana", "Ana"}; };
  g.email = [] { return std::string("ana@x.com"); };
  g.recarregarConversaExterna = [](std::string) -> base::Tarefa<void> { co_return; };
  g.atualizarConversas = []() -> base::Tarefa<void> { co_return; };
  chat.usar(std::move(g));

  json mensagens = json::array();
  for (int i = 0; i < n; ++i) mensagens.push_back(mensagemDaSala(i));
  const json resposta = {{"sala", {{"nome", "Sala"}, {"onde", "pc"}}},
                         {"mensagens", mensagens},
                         {"completo", true},
                         {"seq", n}};

  bancada::Figura nosso, piso;
  std::size_t conferidas = 0;
  // A warm-up round of each, so the first opening of the file counts for neither.
  for (int r = -1; r < rodadas; ++r) {
    const std::string tag = r < 0 ? "aquecer" : std::to_string(r);
    const std::string sala = "sala-" + tag;
    base::rodar(db.upsertConversation(conversa("sala_" + sala)));
    base::rodar(db.upsertConversation(conversa("piso-" + tag)));

    std::vector<Message> prontas;
    for (int i = 0; i < n; ++i) prontas.push_back(pronta("piso-" + tag, mensagens[i], 1700000000000 + i));
    const auto a = Relogio::now();
    base::rodar(gravarTodas(db, std::move(prontas)));
    const double tPiso = ms(Relogio::now() - a);

    const auto b = Relogio::now();
    base::rodar(chat.aplicar(sala, resposta));
    const double tNosso = ms(Relogio::now() - b);
    conferidas += base::rodar(db.listMessages("sala_" + sala)).size();
    if (r < 0) continue;
    piso.somar(tPiso);
    nosso.somar(tNosso);
  }
  chat.usar({});
  base::rodar(db.fechar());
  const double razao = nosso.mediana() / piso.mediana();
  std::printf("sala_compartilhada: resposta de %d mensagens na copia local, %d rodadas\n", n, rodadas);
  std::printf("  aplicada %.1f ms, piso (um upsert por mensagem) %.1f ms, razão %.2f× (meta ≤ 2×)\n",
              nosso.mediana(), piso.mediana(), razao);
  std::printf("  (copias conferidas: %zu)\n", conferidas);
  const std::string rm = std::string("rm -rf '") + raiz + "'";
  (void)!std::system(rm.c_str());
  g_free(raiz);
  return conferidas == static_cast<std::size_t>(n) * (rodadas + 1) ? 0 : 1;
}
