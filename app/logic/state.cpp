#include "state.h"

Lunedra make_lunedra(ReminderFile file)
{
    Lunedra app;
    app.file = std::move(file);
    app.board = make_board(app.file.lines);   // the display lists are sized by the table
    return app;
}
