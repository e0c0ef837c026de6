// Forwarding methods of the script widget classes to the Qt object they hold
// under a guarded pointer: a getter answers the type's empty value and an
// action does nothing while that object is gone. Private to script/.
#ifndef SCRIPTFORWARD_P_H
#define SCRIPTFORWARD_P_H

// Type Class::name() const, from guard->name().
#define PB_FORWARD_GET(Class, guard, Type, name)                                                                       \
    Type Class::name() const                                                                                           \
    {                                                                                                                  \
        return guard ? Type(guard->name()) : Type();                                                                   \
    }

// void Class::name params, calling guard->name args.
#define PB_FORWARD_CALL(Class, guard, name, params, args)                                                              \
    void Class::name params                                                                                            \
    {                                                                                                                  \
        if (guard)                                                                                                     \
            guard->name args;                                                                                          \
    }

#endif // SCRIPTFORWARD_P_H
